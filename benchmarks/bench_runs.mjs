// What the benchmark scripts share: their command-line options, the measured run of one command
// (through bench_measure_run: exit code, CPU seconds, wall seconds, peak resident KiB, minor page
// faults, system CPU seconds), the median-and-spread form in which every figure is printed, and
// whether the machine's host takes back freed memory.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// The value after `name` on the command line, or `fallback`.
export function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

// The release build's compiler and yardstick programs; exits with a hint when one is missing.
export function benchmarkTools(build, compilerOption) {
  const tools = {
    compiler: path.resolve(compilerOption ?? path.join(build, 'cli/jelvi-cli/jelvi-compile')),
    parseOnly: path.join(build, 'benchmarks/bench_parse_only'),
    measure: path.join(build, 'benchmarks/bench_measure_run'),
  };
  for (const file of Object.values(tools)) {
    if (!fs.existsSync(file)) {
      console.error(`not found: ${file} (build the release preset's targets first)`);
      process.exit(2);
    }
  }
  return tools;
}

// One measured run of `command`, its outputs written under `work` with the name `tag`:
// { exit, cpu, wall, peakKiB, faults, system, stdout, stderr } (the last two are the files).
// With `cpuSlot` (a number) the run is held to one processor, the slot-th of those allowed, and
// `busySeconds` before it are spent keeping that processor busy.
export function measuredRun(measure, work, command, args, tag, cpuSlot = null, busySeconds = 0) {
  const stdout = path.join(work, `${tag}.stdout`);
  const stderr = path.join(work, `${tag}.stderr`);
  const pin = cpuSlot === null ? [] : ['--cpu-slot', String(cpuSlot)];
  if (cpuSlot !== null && busySeconds > 0) pin.push('--wait-busy', String(busySeconds));
  const result = spawnSync(measure, [...pin, stdout, stderr, command, ...args], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`bench_measure_run failed: ${result.stderr}`);
  const [exit, cpu, wall, peakKiB, faults, system] = result.stdout.trim().split(' ').map(Number);
  return { exit, cpu, wall, peakKiB, faults, system, stdout, stderr };
}

// The order of the blocks (2^order pages) in which a virtio balloon that reports free pages gives
// this machine's freed memory back to its host, or null when nothing is given back (no such
// balloon, an order above the kernel's largest free block of 2^10 pages, or no Linux sysfs to
// tell). The host backs such a block again only when it is touched next, and the guest's kernel
// pays for that in the system time of whoever touches it.
export function freePageReportingOrder() {
  const devices = '/sys/bus/virtio/devices';
  const reportingFeatureBit = 5;  // VIRTIO_BALLOON_F_REPORTING
  try {
    for (const device of fs.readdirSync(devices)) {
      const at = path.join(devices, device);
      if (fs.readFileSync(path.join(at, 'device'), 'utf8').trim() !== '0x0005') continue;  // balloon
      if (!fs.existsSync(path.join(at, 'driver'))) continue;
      if (fs.readFileSync(path.join(at, 'features'), 'utf8')[reportingFeatureBit] !== '1') continue;
      const order = Number(fs.readFileSync('/sys/module/page_reporting/parameters/page_reporting_order', 'utf8').trim());
      return order <= 10 ? order : null;
    }
  } catch {
    // No sysfs, or not this layout: nothing known.
  }
  return null;
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// "median (min..max)".
export const spread = (values, digits) =>
  `${median(values).toFixed(digits)} (${Math.min(...values).toFixed(digits)}..${Math.max(...values).toFixed(digits)})`;

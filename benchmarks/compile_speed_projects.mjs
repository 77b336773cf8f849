// The generated inputs of the compile-speed benchmark: projects of realistic modules that import
// each other (module i from i-1 and i-2, so the imports form diamonds), a chain of small modules
// for the import-heavy case, and one large module.
import fs from 'node:fs';
import path from 'node:path';

// One realistic module: every declaration kind, flow graphs with calls, branches, a match, a
// loop and a human approval. `i` names its declarations; `imports` lists the lower modules it
// imports from (0, 1 or 2 of them).
export function realisticModule(i, { withImports = true, prefix = 'bench' } = {}) {
  const imports = withImports ? [i - 1, i - 2].filter((j) => j >= 0) : [];
  const lines = [
    `# Generated module ${i}: tickets of kind ${i}, their lookup, scoring and answers.`,
    `module ${prefix}.m${i}`,
  ];
  if (imports.length > 0) {
    lines.push(`import skill Relay${imports[0]} from ${prefix}.m${imports[0]}`);
    lines.push(`import type Ticket${imports[0]} from ${prefix}.m${imports[0]}`);
  }
  if (imports.length > 1) {
    lines.push(`import tool Lookup${imports[1]} from ${prefix}.m${imports[1]}`);
    lines.push(`import function Score${imports[1]} from ${prefix}.m${imports[1]}`);
  }
  lines.push(
    '',
    `define MaxPriority${i} as Int = 5`,
    `define Greeting${i} as Text = "Hello from desk ${i}"`,
    '',
    '# Notes kept between runs.',
    `memory Notes${i}`,
    '',
    `enum Color${i}`,
    '    red',
    '    green',
    '    blue',
    '',
    `type Customer${i}`,
    '    id is Text',
    '    name is Text length 1..120',
    '    email is Text',
    '    tier is Int min 0 max 3 default 0',
    '',
    `type Ticket${i}`,
    '    id is Text',
    '    subject is Text length 1..200',
    '    body is Text',
    '    priority is Int min 1 max 5 default 3',
    `    color is Color${i}`,
    '    tags is List of Text',
    `    customer is Customer${i}`,
    '',
    `function Score${i}`,
    '    takes priority as Int',
    '    gives Int',
    `    description "Scores a priority for queue ${i}"`,
    '    do',
    '        bind base as Int = priority * 2',
    `        if base > MaxPriority${i}`,
    '            give base - 1',
    '        else',
    '            give base + 1',
    '',
    `tool Lookup${i}`,
    '    takes id as Text',
    '    gives Text',
    `    description "Looks up record ${i} in the order system"`,
    '    requires network',
    '',
    `tool Save${i}`,
    '    takes text as Text',
    '    gives Text',
    `    description "Saves a note about kind ${i}"`,
    '    requires memory_write',
    `    uses memory Notes${i} write`,
    '',
    `skill Answer${i}`,
    `    takes ticket as Ticket${i}`,
    '    gives Text',
    `    description "Answers tickets of kind ${i}"`,
    `    uses Lookup${i}`,
    `    uses Save${i}`,
    `    uses Score${i}`,
    `    memory Notes${i} write`,
    '    do',
    `        Lookup${i}`,
    '            with id as ticket.id',
    '            into found',
    `        Score${i}`,
    '            with priority as ticket.priority',
    '            into score',
    '        match ticket.color',
    `            case Color${i}.red`,
    '                bind level as Text = "high"',
    `            case Color${i}.green`,
    '                bind level as Text = "mid"',
    `            case Color${i}.blue`,
    '                bind level as Text = "low"',
    '        for tag in ticket.tags',
    `            Save${i}`,
    '                with text as tag',
    '                into saved',
    '        if found == ""',
    `            give Greeting${i}`,
    '        else',
    '            give f"found {found} for {ticket.customer.name} at {text(score)}"',
    '',
  );
  // The relay hands a ticket down the chain of modules: its own answer, then the lower modules'.
  lines.push(`skill Relay${i}`, `    takes ticket as Ticket${i}`, '    gives Text',
    `    description "Relays tickets of kind ${i} down the chain"`, `    uses Answer${i}`);
  if (imports.length > 0) lines.push(`    uses Relay${imports[0]}`);
  if (imports.length > 1) lines.push(`    uses Lookup${imports[1]}`, `    uses Score${imports[1]}`);
  lines.push(`    memory Notes${i} write`, '    do', `        Answer${i}`, '            with ticket as ticket',
    '            into answer');
  if (imports.length > 1) {
    lines.push(`        Lookup${imports[1]}`, '            with id as ticket.id', '            into other',
      `        Score${imports[1]}`, '            with priority as ticket.priority', '            into rank',
      '        if rank > 3', '            give other');
  }
  lines.push('        give answer', '');
  lines.push(
    `agent Helper${i}`,
    `    description "Helps with tickets of kind ${i}"`,
    '    responsibility "answers tickets and keeps notes"',
    `    uses Relay${i}`,
    `    memory Notes${i} write`,
    `    callable_by strategy Main${i}`,
    '',
    `strategy Main${i}`,
    `    takes ticket as Ticket${i}`,
    '    gives Text',
    `    uses Relay${i}`,
    '    do',
    '        human.approve',
    '            with context as ticket.subject',
    '            with role as "support"',
    '            into decision',
    '            on expired',
    '                stop',
    '            on rejected',
    '                stop',
    `        Relay${i}`,
    '            with ticket as ticket',
    '            into answer',
    '        give answer',
    '',
    `trigger Orders${i}`,
    `    on request post "/orders/${i}"`,
    `    runs strategy Main${i}`,
    '    with ticket as payload.ticket',
    '    limits',
    '        max_runs_per_day as 24',
    '        timeout_ms as 1000',
    '',
  );
  return lines.join('\n');
}

// A small module of the import-heavy chain: a type, a tool and a skill that calls the module
// below it (and the one below that: diamonds again).
export function smallModule(i, prefix = 'chain') {
  const lines = [`module ${prefix}.m${i}`];
  const below = [i - 1, i - 2].filter((j) => j >= 0);
  for (const j of below) lines.push(`import skill Step${j} from ${prefix}.m${j}`);
  lines.push('', `type Item${i}`, '    id is Text', '', `tool Fetch${i}`, '    takes id as Text',
    '    gives Text', '', `skill Step${i}`, '    takes id as Text', '    gives Text', `    uses Fetch${i}`);
  for (const j of below) lines.push(`    uses Step${j}`);
  lines.push('    do', `        Fetch${i}`, '            with id as id', '            into found');
  for (const j of below) lines.push(`        Step${j}`, '            with id as found', `            into via${j}`);
  lines.push('        give found', '');
  return lines.join('\n');
}

function entryModule(prefix, skill, top) {
  return [`module ${prefix}.main`, `import skill ${skill}${top} from ${prefix}.m${top}`, '',
    'strategy Main', '    takes id as Text', '    gives Text', `    uses ${skill}${top}`, '    do',
    `        ${skill}${top}`, '            with id as id', '            into answer', '        give answer', ''].join('\n');
}

function realisticEntry(top) {
  return ['module bench.main', `import skill Relay${top} from bench.m${top}`,
    `import type Ticket${top} from bench.m${top}`, '', 'strategy Main', `    takes ticket as Ticket${top}`,
    '    gives Text', `    uses Relay${top}`, '    do', `        Relay${top}`, '            with ticket as ticket',
    '            into answer', '        give answer', ''].join('\n');
}

// Writes a project under `dir` (src/<prefix>/m<i>.jv and src/main.jv); returns the entry path and
// the source bytes.
export function writeProject(dir, kind, count) {
  const prefix = kind === 'chain' ? 'chain' : 'bench';
  fs.mkdirSync(path.join(dir, 'src', prefix), { recursive: true });
  let bytes = 0;
  const write = (file, text) => {
    fs.writeFileSync(file, text);
    bytes += Buffer.byteLength(text);
  };
  for (let i = 0; i < count; i++) {
    const text = kind === 'chain' ? smallModule(i) : realisticModule(i);
    write(path.join(dir, 'src', prefix, `m${i}.jv`), text);
  }
  const entry = path.join(dir, 'src', 'main.jv');
  write(entry, kind === 'chain' ? entryModule(prefix, 'Step', count - 1) : realisticEntry(count - 1));
  return { entry, bytes };
}

// One module of about `megabytes` MB: realistic declaration groups with distinct names, no imports.
export function writeLargeModule(dir, megabytes) {
  fs.mkdirSync(dir, { recursive: true });
  const target = megabytes * 1024 * 1024;
  const parts = ['# One large generated module.\nmodule large\n'];
  let bytes = parts[0].length;
  for (let i = 0; bytes < target; i++) {
    // Drop each group's own module line: they all live in the one module.
    const text = realisticModule(i, { withImports: false }).split('\n').slice(2).join('\n') + '\n';
    parts.push(text);
    bytes += Buffer.byteLength(text);
  }
  const entry = path.join(dir, 'large.jv');
  fs.writeFileSync(entry, parts.join(''));
  return { entry, bytes };
}

#!/usr/bin/env bash
# Checks that no source file includes upward: each folder of the engine and of the game is a
# layer, and a file may include only its own folder and the layers below it. Prints one line per
# include that breaks the order and fails if there is any. Usage: scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - <<'EOF'
import glob, os, re, sys

# Bottom first; folders on one line are beside each other and include neither the other.
ENGINE = [['base'], ['render', 'audio'], ['scene'], ['nodes'], ['platform']]
GAME = [['services', 'host'], ['ui', 'events', 'navigation'], ['actors'], ['stage'], ['play'], ['screens'],
        ['app'], ['desktop'], ['jni']]
# Public engine headers without a source file of their own name, and their layer.
HEADER_ONLY = {'Actions': 'scene', 'ElapsedTime': 'scene', 'RenderBackends': 'render', 'Platform': 'platform'}

def ranks(levels):
    return {folder: rank for rank, names in enumerate(levels) for folder in names}

engine_rank, game_rank = ranks(ENGINE), ranks(GAME)
problems = []

def allowed(table, source, target):
    return source == target or table[target] < table[source]

# The layer of each public engine header: the folder of its source file.
header_layer = {}
for header in glob.glob('engine/include/engine/*.h'):
    name = os.path.basename(header)[:-2]
    sources = glob.glob('engine/src/*/%s.cpp' % name)
    if sources:
        header_layer[name] = sources[0].split('/')[2]
    elif name in HEADER_ONLY:
        header_layer[name] = HEADER_ONLY[name]
    else:
        problems.append('%s: no layer: add it to HEADER_ONLY in scripts/check-layers.sh' % header)

def check(path, layer, table, quoted_layers):
    for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
        m = re.match(r'\s*#\s*include\s*([<"])([^>"]+)[>"]', line)
        if not m: continue
        target = None
        if m.group(1) == '<' and m.group(2).startswith('engine/'):
            name = m.group(2)[len('engine/'):-2]
            if table is engine_rank:
                target = header_layer.get(name)
        elif m.group(1) == '"' and '/' in m.group(2):
            folder = m.group(2).split('/')[0]
            if folder in quoted_layers: target = folder
            elif table is game_rank:
                problems.append('%s:%d: includes "%s" from no known layer' % (path, number, m.group(2)))
        if target and target not in table:
            problems.append('%s:%d: includes %s of folder %s, which is no layer' % (path, number, m.group(2), target))
        elif target and not allowed(table, layer, target):
            problems.append('%s:%d: %s includes %s (%s over %s is not below it)'
                            % (path, number, layer, m.group(2), target, layer))

for path in sorted(glob.glob('engine/src/*/*')):
    layer = path.split('/')[2]
    if layer not in engine_rank:
        problems.append('%s: folder %s is no engine layer' % (path, layer)); continue
    check(path, layer, engine_rank, engine_rank)
for name, layer in sorted(header_layer.items()):
    check('engine/include/engine/%s.h' % name, layer, engine_rank, engine_rank)
for path in sorted(glob.glob('game/*/*.h') + glob.glob('game/*/*.cpp')):
    layer = path.split('/')[1]
    if layer not in game_rank:
        problems.append('%s: folder %s is no game layer' % (path, layer)); continue
    check(path, layer, game_rank, game_rank)

for p in problems: print('check-layers: ' + p, file=sys.stderr)
if problems: sys.exit(1)
print('check-layers: no upward include in %d engine and %d game files'
      % (len(glob.glob('engine/src/*/*')) + len(header_layer), len(glob.glob('game/*/*.h') + glob.glob('game/*/*.cpp'))))
EOF

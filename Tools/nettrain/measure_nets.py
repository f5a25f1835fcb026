#!/usr/bin/python3
"""Measures the committed music nets on held-out crops, without training.

    /usr/bin/python3 Tools/nettrain/measure_nets.py CROP_FOLDER [SET ...] [NET ...] [--json OUT] [--manifest]
    /usr/bin/python3 Tools/nettrain/measure_nets.py CROP_FOLDER characters [--json OUT]

SET names a crop file CROP_FOLDER/SET.crops (by default train_nets.py's
held-out sets of the trained fonts and of the font no net is trained on). Prints per
net and set the share of right answers (train_nets.py's measure) and, for
the flag net, its errors by number of flags; --json writes all of it.
--manifest records the unseen font's figures as "unseenFont" in the entries
of Resources/nets/MANIFEST.json whose blob was measured (a net trained
before that set existed gets its figure so). With "characters" it measures
the committed AllNet as train_nets.py does (heldout.crops and, where it
exists, dynamics-heldout.crops).
"""

import json
import os
import sys

import numpy as np
import torch

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from music_boxes import MUSIC_NETS, REJECT  # noqa: E402
from render_pages import JOBS  # noqa: E402
from train_nets import (ALLNET_LABELS, MUSIC_HELDOUT, MUSIC_UNSEEN, ROOT, Net, measure_characters,  # noqa: E402
                        measure_music, outputs, read_character_sets, read_music_crops, select)


def load_blob(path, classes):
    """A torch net holding the weights of a blob in the program's layout
    (train_nets.blob's inverse)."""
    data = np.fromfile(path, dtype='<f4').astype(np.float32)
    net = Net(classes)
    at = 0
    with torch.no_grad():
        for layer in (net.conv1, net.conv2):
            at += 9
            count = layer.weight.numel()
            layer.weight.copy_(torch.from_numpy(data[at:at + count].reshape(layer.weight.shape)))
            at += count
            layer.bias.copy_(torch.from_numpy(data[at:at + layer.bias.numel()]))
            at += layer.bias.numel()
        for layer in (net.full1, net.full2):
            at += 3
            units, inputs = layer.weight.shape
            rows = data[at:at + units * (inputs + 1)].reshape(units, inputs + 1)
            layer.weight.copy_(torch.from_numpy(rows[:, :inputs].copy()))
            layer.bias.copy_(torch.from_numpy(rows[:, inputs].copy()))
            at += units * (inputs + 1)
    if at != data.size:
        raise ValueError(f'{path}: {data.size} floats, the net has {at}')
    return net


def flag_errors(raw, classes, table):
    """Per true label of the flag net: how often each wrong answer came."""
    best = raw.argmax(axis=1)
    errors = {}
    for truth, answer in zip(classes, best):
        if truth != answer:
            key = f'{table[truth]}->{table[answer]}'
            errors[key] = errors.get(key, 0) + 1
    return dict(sorted(errors.items(), key=lambda item: -item[1]))


def measure_set(path, nets):
    """{net: measure} of the committed blobs on one crop file."""
    numbers, labels, pixels = read_music_crops(path)
    results = {}
    for index, (name, table) in enumerate(MUSIC_NETS):
        if nets and name not in nets:
            continue
        classes, crops = select(labels[numbers == index], pixels[numbers == index], table)
        if not len(classes):
            continue
        net = load_blob(os.path.join(ROOT, 'Resources', 'nets', name + '.blob'), len(table))
        raw = outputs(net, crops)
        result = measure_music(raw, classes, table)
        if REJECT in table:
            result['errors'] = flag_errors(raw, classes, table)
        results[name] = result
    return results


def measure_allnet(folder):
    """train_nets.py's held-out figures of the committed AllNet."""
    _, held, dynamics = read_character_sets(folder)
    net = load_blob(os.path.join(ROOT, 'Resources', 'nets', 'all.blob'), len(ALLNET_LABELS))
    classes, crops = select(*held, ALLNET_LABELS)
    extra = None
    if dynamics is not None:
        d_classes, d_crops = select(*dynamics, ALLNET_LABELS)
        extra = (outputs(net, d_crops), d_classes)
    return measure_characters(outputs(net, crops), classes, ALLNET_LABELS, extra)


def main():
    args = sys.argv[1:]
    out = None
    if '--json' in args:
        at = args.index('--json')
        out = args[at + 1]
        del args[at:at + 2]
    manifest = '--manifest' in args
    if manifest:
        args.remove('--manifest')
    if not args:
        sys.exit('usage: measure_nets.py CROP_FOLDER [SET ...] [NET ...] [--json OUT] [--manifest]')
    torch.set_num_threads(JOBS)
    folder = args[0]
    if args[1:] == ['characters']:
        result = measure_allnet(folder)
        print(json.dumps(result, indent=1))
        if out:
            with open(out, 'w') as f:
                json.dump(result, f, indent=1)
        return
    nets = [a for a in args[1:] if a in dict(MUSIC_NETS)]
    sets = [a for a in args[1:] if a not in nets] or list(MUSIC_HELDOUT) + [MUSIC_UNSEEN]
    results = {s: measure_set(os.path.join(folder, s + '.crops'), nets) for s in sets
               if os.path.exists(os.path.join(folder, s + '.crops'))}
    names = [name for name, _ in MUSIC_NETS if any(name in r for r in results.values())]
    print('%-28s' % 'net' + ''.join('%16s' % s for s in results))
    for name in names:
        print('%-28s' % name + ''.join('%16s' % ('%.2f %%' % (100 * r[name]['exact']) if name in r else '-')
                                       for r in results.values()))
    if out:
        with open(out, 'w') as f:
            json.dump(results, f, indent=1)
    if manifest:
        path = os.path.join(ROOT, 'Resources', 'nets', 'MANIFEST.json')
        with open(path) as f:
            entries = json.load(f)
        for name, result in results.get(MUSIC_UNSEEN, {}).items():
            entries[name]['unseenFont'] = result
        # A held-out set the blob was measured without (one added since it
        # was trained) joins its per-set figures.
        for held in MUSIC_HELDOUT:
            for name, result in results.get(held, {}).items():
                per_set = entries[name]['heldOut'].setdefault('perSet', {})
                if held not in per_set:
                    per_set[held] = result['exact']
        with open(path, 'w') as f:
            json.dump(entries, f, indent=2)
            f.write('\n')


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Trains the character nets AllNet and NetDigits and exports their blobs.

    python3 Tools/nettrain/train_nets.py CROP_FOLDER

CROP_FOLDER holds train.crops and heldout.crops from make_crops (per crop a
32-bit little-endian label and 29 x 29 pixels, row-major). The script writes
Resources/nets/NAME.blob (little-endian float32 with the layer headers, the
program's layout), Resources/nets/MANIFEST.json, the golden fixtures
Tests/data/nets/NAME-golden.txt and prints the held-out table.

The program reads a crop as values[x][y] = 1 - p / 128; training on the
transposed crops makes torch's own (map, channel, x, y) weight order and its
(map, x, y) flattening the order the blob needs. Needs python3-torch.
"""

import hashlib
import json
import os
import sys
import time

import numpy as np
import torch

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SIZE = 29
THREADS = 1          # the fastest on a machine busy with builds

ALLNET_LABELS = (list(range(34, 60)) + list(range(66, 92)) + list(range(17, 27))
                 + [2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27, 28, 29, 30, 31, 32, 33,
                    60, 61, 62, 63, 64, 65, 92, 93, 94, 95])
DIGIT_LABELS = list(range(17, 27))


def code(char):
    return ord(char) - 31


# Characters one shape after FitInto fills the box; the comma's partner,
# the apostrophe, has no class.
SAME_SHAPE = ['oO0', 'cC', 'sS', 'vV', 'wW', 'xX', 'zZ', 'lI1|']

NETS = [
    # name word, labels, seed, epochs
    ('all', ALLNET_LABELS, 52, 24),
    ('digitRecognitionNet', DIGIT_LABELS, 53, 24),
]


class Net(torch.nn.Module):
    def __init__(self, classes):
        super().__init__()
        self.conv1 = torch.nn.Conv2d(1, 6, 5, stride=2)
        self.conv2 = torch.nn.Conv2d(6, 50, 5, stride=2)
        self.full1 = torch.nn.Linear(1250, 100)
        self.full2 = torch.nn.Linear(100, classes)

    def forward(self, x):
        x = torch.tanh(self.conv1(x))
        x = torch.tanh(self.conv2(x))
        x = torch.tanh(self.full1(x.flatten(1)))
        return torch.tanh(self.full2(x))


def read_crops(path):
    raw = np.fromfile(path, dtype=np.uint8).reshape(-1, 4 + SIZE * SIZE)
    labels = raw[:, :4].copy().view('<u4').ravel().astype(np.int64)
    pixels = raw[:, 4:].reshape(-1, SIZE, SIZE)
    return labels, pixels


def net_inputs(pixels):
    """pixels[n][y][x] -> values[n][1][x][y] as the program computes them."""
    values = 1.0 - pixels.astype(np.float32).transpose(0, 2, 1) / np.float32(128.0)
    return torch.from_numpy(np.ascontiguousarray(values[:, None]))


def select(labels, pixels, table):
    index = {label: i for i, label in enumerate(table)}
    keep = np.array([label in index for label in labels], dtype=bool)
    classes = np.array([index[label] for label in labels[keep]], dtype=np.int64)
    return classes, pixels[keep]


def train(classes, pixels, count, seed, epochs):
    torch.manual_seed(seed)
    generator = torch.Generator().manual_seed(seed)
    net = Net(count)
    inputs = net_inputs(pixels)
    targets = -torch.ones(len(classes), count)
    targets[torch.arange(len(classes)), torch.from_numpy(classes)] = 1.0
    optimiser = torch.optim.Adam(net.parameters(), lr=2e-3)
    schedule = torch.optim.lr_scheduler.StepLR(optimiser, step_size=max(1, epochs // 3), gamma=0.3)
    for _ in range(epochs):
        order = torch.randperm(len(classes), generator=generator)
        for start in range(0, len(order), 128):
            batch = order[start:start + 128]
            optimiser.zero_grad()
            loss = torch.nn.functional.mse_loss(net(inputs[batch]), targets[batch])
            loss.backward()
            optimiser.step()
        schedule.step()
    return net


def outputs(net, pixels):
    with torch.no_grad():
        return net(net_inputs(pixels)).numpy()


def blob(net):
    """The weights in the program's layout: per conv layer its header, the
    weights, then the biases; per full layer its header, then each unit's
    weights followed by its bias."""
    parts = []
    for layer, out, inp in ((net.conv1, 13, 29), (net.conv2, 5, 13)):
        maps, in_maps, k, _ = layer.weight.shape
        parts += [[maps, out, out, k, k, in_maps, inp, inp, 0], layer.weight.detach().numpy().ravel(),
                  layer.bias.detach().numpy()]
    for layer in (net.full1, net.full2):
        units, inputs = layer.weight.shape
        parts += [[units, inputs, 0],
                  np.column_stack([layer.weight.detach().numpy(), layer.bias.detach().numpy()]).ravel()]
    data = np.concatenate([np.asarray(p, dtype=np.float64) for p in parts]).astype('<f4')
    assert data.size == 132830 + 101 * net.full2.out_features
    return data


def group_of(label):
    char = chr(label + 31)
    for group in SAME_SHAPE:
        if char in group:
            return group
    return char


def measure(raw, classes, table):
    best = raw.argmax(axis=1)
    right = best == classes
    score = (raw.max(axis=1) + 1) / 2
    grouped = np.array([group_of(table[b]) == group_of(table[c]) for b, c in zip(best, classes)])
    return {
        'samples': int(len(classes)),
        'exact': float(right.mean()),
        'moduloGroups': float(grouped.mean()),
        'rightAbove095': float((score[right] > 0.95).mean()) if right.any() else 0.0,
        'wrongAbove095': float((score[~right] > 0.95).mean()) if (~right).any() else 0.0,
    }


def write_golden(path, name, raw, pixels, classes, table):
    """A few dozen held-out crops, two per class where there are, whose two
    best outputs are far enough apart that rounding cannot swap them."""
    chosen = []
    seen = {}
    for i in range(len(classes)):
        ordered = np.sort(raw[i])
        if ordered[-1] - ordered[-2] < 1e-3 or seen.get(classes[i], 0) >= 2 or len(chosen) >= 40:
            continue
        seen[classes[i]] = seen.get(classes[i], 0) + 1
        chosen.append(i)
    with open(path, 'w') as out:
        out.write(f'# Written by Tools/nettrain/train_nets.py: held-out crops of the net "{name}", per case\n')
        out.write('# its true label, the 29 rows of pixels (0 ink, 255 paper) and torch\'s raw outputs.\n')
        for i in chosen:
            out.write(f'case {table[classes[i]]}\n')
            for row in pixels[i]:
                out.write(' '.join(str(int(p)) for p in row) + '\n')
            out.write('outputs ' + ' '.join(f'{v:.9f}' for v in raw[i]) + '\n')
    return len(chosen)


def main():
    torch.set_num_threads(THREADS)
    folder = sys.argv[1]
    train_labels, train_pixels = read_crops(os.path.join(folder, 'train.crops'))
    held_labels, held_pixels = read_crops(os.path.join(folder, 'heldout.crops'))
    manifest = {}
    os.makedirs(os.path.join(ROOT, 'Resources', 'nets'), exist_ok=True)
    for name, table, seed, epochs in NETS:
        started = time.time()
        classes, pixels = select(train_labels, train_pixels, table)
        net = train(classes, pixels, len(table), seed, epochs)
        seconds = time.time() - started
        data = blob(net)
        blob_path = os.path.join(ROOT, 'Resources', 'nets', name + '.blob')
        data.tofile(blob_path)
        held_classes, held = select(held_labels, held_pixels, table)
        raw = outputs(net, held)
        result = measure(raw, held_classes, table)
        golden = write_golden(os.path.join(ROOT, 'Tests', 'data', 'nets', name + '-golden.txt'), name, raw, held,
                              held_classes, table)
        manifest[name] = {
            'sources': 'Tools/nettrain/render_pages.py sets "train" (DejaVu, Liberation, FreeFont) and '
                       '"heldout" (URW base35), cut by make_crops',
            'seed': seed,
            'epochs': epochs,
            'trainingSamples': int(len(classes)),
            'trainingAccuracy': float((outputs(net, pixels).argmax(axis=1) == classes).mean()),
            'heldOut': result,
            'goldenCases': golden,
            'trainingSeconds': round(seconds, 1),
            'floats': int(data.size),
            'sha256': hashlib.sha256(data.tobytes()).hexdigest(),
        }
        print(name, json.dumps(manifest[name], indent=1), flush=True)
    with open(os.path.join(ROOT, 'Resources', 'nets', 'MANIFEST.json'), 'w') as out:
        json.dump(manifest, out, indent=2)
        out.write('\n')


if __name__ == '__main__':
    main()

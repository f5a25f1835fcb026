#!/usr/bin/env python3
"""Writes the golden forward-pass fixture of the net recogniser's tests.

A seeded random three-class net is stored as a weight blob (little-endian
float32, the layer headers included) and a few 29 x 29 inputs are run through
it in double precision, independently of the program's code. The C++ net must
reproduce the raw outputs within 1e-5 and rank the classes the same.

    python3 Tools/nettrain/golden_net.py [output folder]

The output folder defaults to Tests/data/nets. Needs python3-numpy.
"""

import os
import sys

import numpy as np

SEED = 8
CLASSES = 3
SIZE = 29


def conv_layer(rng, maps, out, kernel, in_maps, inp, gain):
    fan_in = in_maps * kernel * kernel
    weights = rng.uniform(-1, 1, (maps, in_maps, kernel, kernel)) * gain / np.sqrt(fan_in)
    biases = rng.uniform(-0.2, 0.2, maps)
    header = [maps, out, out, kernel, kernel, in_maps, inp, inp, 0]
    blob = np.concatenate([header, weights.ravel(), biases])
    return blob, weights.astype(np.float32), biases.astype(np.float32)


def full_layer(rng, units, inputs, gain):
    weights = rng.uniform(-1, 1, (units, inputs)) * gain / np.sqrt(inputs)
    biases = rng.uniform(-0.2, 0.2, units)
    blob = np.concatenate([[units, inputs, 0], np.column_stack([weights, biases]).ravel()])
    return blob, weights.astype(np.float32), biases.astype(np.float32)


def make_net(rng):
    layers = [
        conv_layer(rng, 6, 13, 5, 1, 29, 1.5),
        conv_layer(rng, 50, 5, 5, 6, 13, 1.5),
        full_layer(rng, 100, 1250, 1.5),
        full_layer(rng, CLASSES, 100, 2.0),
    ]
    blob = np.concatenate([layer[0] for layer in layers]).astype('<f4')
    assert blob.size == 132830 + 101 * CLASSES
    return blob, [(w.astype(np.float64), b.astype(np.float64)) for _, w, b in layers]


def convolve(inputs, weights, biases, stride):
    """inputs[c, x, y]; weights[m, c, u, v]; returns outputs[m, i, j]."""
    maps, _, kx, ky = weights.shape
    out_x = (inputs.shape[1] - kx) // stride + 1
    out_y = (inputs.shape[2] - ky) // stride + 1
    outputs = np.empty((maps, out_x, out_y))
    for i in range(out_x):
        for j in range(out_y):
            patch = inputs[:, i * stride:i * stride + kx, j * stride:j * stride + ky]
            outputs[:, i, j] = np.tensordot(weights, patch, axes=([1, 2, 3], [0, 1, 2]))
    return np.tanh(outputs + biases[:, None, None])


def forward(layers, pixels):
    """pixels[y][x], 0 ink to 255 paper; returns the raw outputs."""
    values = 1.0 - pixels.astype(np.float64).T / 128.0     # values[x, y]
    out = convolve(values[None, :, :], *layers[0], 2)
    out = convolve(out, *layers[1], 2).ravel()               # (m, i, j) order
    for weights, biases in layers[2:]:
        out = np.tanh(weights @ out + biases)
    return out


def inputs(rng):
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    yield 'bar', np.where((x >= 12) & (x <= 16) & (y >= 3) & (y <= 25), 0, 255)
    ring = np.hypot(x - 14, y - 14)
    yield 'ring', np.where((ring >= 7) & (ring <= 10), 0, 255)
    yield 'ramp', (x * 255 // 28 + y * 3) % 256
    yield 'noise', rng.integers(0, 256, (SIZE, SIZE))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'Tests', 'data', 'nets')
    rng = np.random.default_rng(SEED)
    blob, layers = make_net(rng)
    blob.tofile(os.path.join(folder, 'golden-3class.blob'))
    with open(os.path.join(folder, 'golden-3class.txt'), 'w') as out:
        out.write('# Written by Tools/nettrain/golden_net.py: per case its name, the 29 rows of\n')
        out.write('# pixels (0 ink, 255 paper) and the raw outputs of golden-3class.blob.\n')
        for name, pixels in inputs(rng):
            raw = forward(layers, pixels)
            ordered = np.sort(raw)
            assert np.all(np.diff(ordered) > 1e-3), (name, raw)   # a ranking that rounding cannot change
            assert np.all(np.abs(raw) < 0.99), (name, raw)        # not saturated: the weights matter
            out.write(f'case {name}\n')
            for row in pixels:
                out.write(' '.join(str(int(p)) for p in row) + '\n')
            out.write('outputs ' + ' '.join(f'{v:.9f}' for v in raw) + '\n')


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Trains the two linear picture classifiers and writes their weight sets.

    train_pictures.py WORK OUTPUT.inc

WORK holds pictures-train.features and pictures-heldout.features (lines of
picture_features: set, label, dpi, crossed by staff lines, 183 features).
Per set the features are scaled min-max over the training pictures, and one
logistic unit per class (one against the others, its bias learnt with it,
its own pictures weighted twice as the others are twice as many) is trained
by full-batch gradient descent from zero with a small weight decay; a
class's score is the unit's logit, so a picture whose scores all stay at or
below 0 takes the set's default. Single-threaded, float64 and from zero:
the same features give the same bytes. Prints the held-out accuracy per
set, resolution and class, of the engraved pictures and of those crossed by
staff lines, and fails when a class of the engraved pictures at 150, 200 or
300 dpi stays below 95 %.
"""

import os

os.environ.setdefault('OPENBLAS_NUM_THREADS', '1')
os.environ.setdefault('OMP_NUM_THREADS', '1')

import sys  # noqa: E402

import numpy as np  # noqa: E402

# (set number, C++ name, labels in class order, default answer)
SETS = (
    (1, 'PICTURE_SET_GRACE_NOTES', ('0', '1', '2'), ' '),
    (2, 'PICTURE_SET_SEGNO_CODA', ('C', 'S', '0'), '0'),
)
STEPS = 12000
RATE = 8.0
DECAY = 1e-5
REQUIRED = 0.95
CHECKED_DPI = (150, 200, 300)


def read(path):
    rows = []
    with open(path) as source:
        for line in source:
            fields = line.split()
            rows.append((int(fields[0]), fields[1], int(fields[2]), int(fields[3]), [float(v) for v in fields[4:]]))
    return rows


def pick(rows, number):
    chosen = [r for r in rows if r[0] == number]
    return ([r[1] for r in chosen], np.array([r[2] for r in chosen]), np.array([r[3] for r in chosen]),
            np.array([r[4] for r in chosen], dtype=np.float64))


def train(x, y):
    """Weights (features x classes) and biases of one logistic unit per class."""
    n, m = x.shape
    k = y.shape[1]
    w = np.zeros((m, k))
    b = np.zeros(k)
    for _ in range(STEPS):
        z = x @ w - b
        p = 1.0 / (1.0 + np.exp(-z))
        g = (p - y) * (1.0 + y) / n
        w -= RATE * (x.T @ g + DECAY * w)
        b += RATE * g.sum(axis=0)
    return w, b


def classify(x, w, b, labels, default):
    scores = x @ w - b
    best = scores.argmax(axis=1)
    return [labels[j] if scores[i, j] > 0 else default for i, j in enumerate(best)]


def c_values(values):
    return ', '.join(repr(float(v)) for v in values)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    work, output = sys.argv[1], sys.argv[2]
    train_rows = read(os.path.join(work, 'pictures-train.features'))
    heldout_rows = read(os.path.join(work, 'pictures-heldout.features'))
    failed = False
    blocks = ['// The picture classifiers\' weight sets, written by Tools/nettrain/train_pictures.py\n'
              '// from LilyPond engravings (Resources/classifiers/README); do not edit.\n']
    for number, name, labels, default in SETS:
        train_labels, _, _, x = pick(train_rows, number)
        low = x.min(axis=0)
        span = x.max(axis=0) - low
        scale = np.where(span > 0, 1.0 / np.where(span > 0, span, 1.0), 0.0)
        offset = -low * scale
        y = np.array([[1.0 if label == c else 0.0 for c in labels] for label in train_labels])
        w, b = train(x * scale + offset, y)
        test_labels, test_dpi, test_lined, tx = pick(heldout_rows, number)
        answers = classify(tx * scale + offset, w, b, labels, default)
        print('set %d (%s), held-out pictures:' % (number, name))
        for lined in (0, 1):
            for dpi in sorted(set(test_dpi.tolist())):
                for c in labels:
                    idx = [i for i, (label, d, ln) in enumerate(zip(test_labels, test_dpi, test_lined))
                           if label == c and d == dpi and ln == lined]
                    if not idx:
                        continue
                    right = sum(1 for i in idx if answers[i] == c)
                    share = right / len(idx)
                    print('  %-18s %3d dpi  class %r: %5.1f %% of %d'
                          % ('with staff lines' if lined else 'engraved', dpi, c, 100 * share, len(idx)))
                    if not lined and dpi in CHECKED_DPI and share < REQUIRED:
                        failed = True
        blocks.append('const TPictureClassifierWeights %s = {\n    {%s},\n    {%s},\n    {%s},\n    {%s},\n'
                      '    {%s},\n    %r,\n};\n' % (name, c_values(scale), c_values(offset), c_values(b),
                                                  c_values(w.reshape(-1)), ', '.join(repr(c) for c in labels),
                                                  default))
    with open(output, 'w') as out:
        out.write('\n'.join(blocks))
    if failed:
        sys.exit('a class stays below %d %% on held-out pictures' % (100 * REQUIRED))


if __name__ == '__main__':
    main()

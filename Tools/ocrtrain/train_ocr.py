#!/usr/bin/python3
"""Trains the text engine's classifier tables from glyph features and
measures them on held-out fonts.

    /usr/bin/python3 Tools/ocrtrain/train_ocr.py WORK_FOLDER

WORK_FOLDER holds pages-train/ and pages-heldout/ (render_text.py) and
train.features and heldout.features (make_ocr_features). Writes
Resources/ocr/svm_tree.bin, plausibility.bin, digits.bin, italic.bin and
MANIFEST.json, and the fixtures Tests/data/ocr/tree_vectors.txt. The tree's
shape and leaf labels are read from Source/Recognition/ocr/OcrTables.h, the
layout the program reads. Needs python3-numpy and python3-sklearn; at most
OCRTRAIN_JOBS (2 by default) nodes are trained at once, one thread each.
"""

import hashlib
import json
import multiprocessing
import os
import re
import struct
import sys
import time

os.environ.setdefault('OMP_NUM_THREADS', '1')
os.environ.setdefault('OPENBLAS_NUM_THREADS', '1')

import numpy as np  # noqa: E402
from sklearn.model_selection import StratifiedKFold  # noqa: E402
from sklearn.svm import LinearSVC  # noqa: E402

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
JOBS = int(os.environ.get('OCRTRAIN_JOBS', '2'))
FEATURES = 183
FLAG_TREE, FLAG_DIGITS, FLAG_PIECE = 1, 2, 4
TABLE_VERSION = 1
SEED = 108
# Samples per node: the positive side and the negative side each at most.
NODE_CAP = 4000
C_VALUES = (0.01, 0.1, 1.0)
DIGIT_FEATURES = 69
ITALIC_SKIPPED = 146

# Characters without a leaf of their own train as what the word stage makes
# of them (upper-cased tall c o s u v w x z, P from p, 0 from O beside
# digits, comma and apostrophe placed by position); the blob finder takes
# the dots off an umlaut.
PUNCTUATION_LABELS = {"'": 'sa', ',': 'sa', '.': 'sd', '!': 'se', '%': 'sf', '#': 'sh', ':': 'si', ';': 'sj',
                      '(': 'sl', '-': 'sm', '&': 'sn', '?': 'sq', ')': 'sr', '/': 'ss', '=': 'st'}
UMLAUT_VOWELS = {'\u00e4': 'a', '\u00f6': 'o', '\u00fc': 'u', '\u00c4': 'A', '\u00d6': 'O', '\u00dc': 'U'}
LABEL_TEXT = {'sa': "'", 'sd': '.', 'se': '!', 'sf': '%', 'sh': '#', 'si': ':', 'sj': ';', 'sl': '(', 'sm': '-',
              'sn': '&', 'sq': '?', 'sr': ')', 'ss': '/', 'st': '=', 'gs': '\u00df'}


def read_shape():
    """The inner nodes (name, child on f > 0, child on f <= 0) and the leaf
    labels as the program declares them."""
    header = open(os.path.join(TOP, 'Source/Recognition/ocr/OcrTables.h')).read()
    shape_text = header[header.index('OcrTreeShape['):header.index('};', header.index('OcrTreeShape['))]
    shape = re.findall(r'\{"(CSVM\w+)", "(CSVM\w+)", "(CSVM\w+)"\}', shape_text)
    labels_text = header[header.index('OCR_LEAF_LABELS['):]
    labels = re.findall(r'"(\w+)"', labels_text[:labels_text.index('};')])
    if len(shape) != 66 or len(labels) != 67:
        sys.exit('OcrTables.h: %d inner nodes and %d leaves' % (len(shape), len(labels)))
    return shape, labels


def leaf_label(char):
    """The tree label a character trains as, or None (negatives only)."""
    char = UMLAUT_VOWELS.get(char, char)
    if char in '123456789' or 'a' <= char <= 'z':
        return char
    if char in 'ABDEFGHIJKLMNQRTY':
        return '_' + char
    if char in 'COPSUVWXZ':
        return char.lower()
    if char == '0':
        return 'o'
    if char == '\u00df':
        return 'gs'
    return PUNCTUATION_LABELS.get(char)


def label_text(label):
    """The text the glyph recogniser makes of an accepted label."""
    if label.startswith('_'):
        return label[1:]
    if len(label) > 1:
        return LABEL_TEXT[label]
    return label


def read_features(work, name):
    """(pages' fonts, codes, flags, features) of one set."""
    folder = os.path.join(work, 'pages-' + name)
    pages = sorted(f for f in os.listdir(folder) if f.endswith('.pgm'))
    fonts = []
    for page in pages:
        with open(os.path.join(folder, page[:-4] + '.txt')) as txt:
            fonts.append(txt.readline().split()[1])
    raw = np.fromfile(os.path.join(work, name + '.features'), dtype='<i4').reshape(-1, 3 + FEATURES)
    return fonts, raw[:, 0], raw[:, 1], raw[:, 2], raw[:, 3:].astype(np.float64)


class Samples:
    """The glyphs of one set that reach the tree, with their labels."""

    def __init__(self, work, name):
        fonts, pages, codes, flags, x = read_features(work, name)
        keep = (codes > 0) & ((flags & FLAG_TREE) != 0) & ((flags & FLAG_PIECE) == 0)
        self.fonts = sorted(set(fonts))
        self.font = np.array([fonts[p] for p in pages[keep]])
        self.italic = np.array(['Italic' in f or 'Oblique' in f for f in self.font])
        self.chars = np.array([chr(c + 31) for c in codes[keep]])
        self.labels = np.array([leaf_label(c) or '' for c in self.chars])
        self.digit_ok = (flags[keep] & FLAG_DIGITS) != 0
        self.x = x[keep]
        self.pages = len(fonts)


def folded_svm(x, y, rng):
    """A linear SVM for y (1 first class, 0 second) on raw features, C by
    3-fold cross-validation; the standardisation is folded into the weights.
    Returns (weights, bias rho, C) with f(x) = w . x - rho > 0 for class 1."""
    mean = x.mean(axis=0)
    std = x.std(axis=0)
    std[std == 0] = 1
    z = (x - mean) / std
    best_c, best_score = C_VALUES[0], -1.0
    folds = StratifiedKFold(n_splits=3, shuffle=True, random_state=int(rng.integers(1 << 30)))
    for c in C_VALUES:
        right = 0
        for train, test in folds.split(z, y):
            model = LinearSVC(C=c, dual=False, class_weight='balanced', max_iter=5000).fit(z[train], y[train])
            prediction = model.decision_function(z[test]) > 0
            # Balanced accuracy: both sides count alike.
            right += np.mean(prediction[y[test] == 1]) + np.mean(~prediction[y[test] == 0])
        if right > best_score:
            best_c, best_score = c, right
    model = LinearSVC(C=best_c, dual=False, class_weight='balanced', max_iter=5000).fit(z, y)
    w = model.coef_[0] / std
    b = model.intercept_[0] - np.sum(model.coef_[0] * mean / std)
    return w, -b, best_c


def capped(indices, cap, rng):
    if len(indices) <= cap:
        return indices
    return rng.choice(indices, cap, replace=False)


def train_node(job):
    """One node's machine: an inner node separates the leaves of its two
    subtrees, a leaf its character from everything else (first the glyphs
    that reach it through its parent)."""
    name, positive, negative, sibling, number = job
    samples = SHARED['train']
    rng = np.random.default_rng(SEED * 1000 + number)
    labels = samples.labels
    pos = np.flatnonzero(np.isin(labels, list(positive)))
    if negative is not None:
        neg = np.flatnonzero(np.isin(labels, list(negative)))
        neg = capped(neg, NODE_CAP, rng)
    else:
        near = np.flatnonzero(np.isin(labels, list(sibling)))
        near = capped(near, NODE_CAP // 2, rng)
        rest = np.setdiff1d(np.flatnonzero(~np.isin(labels, list(positive))), near)
        neg = np.concatenate([near, capped(rest, NODE_CAP - len(near), rng)])
    pos = capped(pos, NODE_CAP, rng)
    index = np.concatenate([pos, neg])
    y = np.concatenate([np.ones(len(pos), dtype=int), np.zeros(len(neg), dtype=int)])
    w, rho, c = folded_svm(samples.x[index], y, rng)
    return name, w, rho, c, len(pos), len(neg)


SHARED = {}


def init_worker(work):
    SHARED['train'] = Samples(work, 'train')


def leaves_below(node, children):
    if node not in children:
        return {node[4:]}
    return leaves_below(children[node][0], children) | leaves_below(children[node][1], children)


def train_tree(work, shape, labels):
    children = {name: (pos, neg) for name, pos, neg in shape}
    parent = {}
    for name, pos, neg in shape:
        parent[pos] = name
        parent[neg] = name
    jobs = []
    for number, (name, pos, neg) in enumerate(shape):
        jobs.append((name, leaves_below(pos, children), leaves_below(neg, children), None, number))
    for number, label in enumerate(labels):
        leaf = 'CSVM' + label
        up = children[parent[leaf]]
        sibling = up[1] if up[0] == leaf else up[0]
        jobs.append((leaf, {label}, None, leaves_below(sibling, children), 100 + number))
    with multiprocessing.Pool(JOBS, initializer=init_worker, initargs=(work,)) as pool:
        results = pool.map(train_node, jobs, chunksize=1)
    return {name: (w, rho, c, npos, nneg) for name, w, rho, c, npos, nneg in results}


def evaluate_tree(nodes, children, x):
    """Per vector the path [(node, f)] and the leaf's verdict (label or
    "*" + label)."""
    answers, paths = [], []
    for row in x:
        node, path = 'CSVM66', []
        while True:
            w, rho = nodes[node][0], nodes[node][1]
            f = float(np.dot(w, row) - rho)
            path.append((node, f))
            if node in children:
                node = children[node][0] if f > 0 else children[node][1]
                continue
            answers.append(node[4:] if f > 0 else '*' + node[4:])
            break
        paths.append(path)
    return answers, paths


def plausibility_table(samples, labels):
    """Rows 2k, 2k+1: percentile bounds of every feature for character k,
    widened by a margin; the last row the range, wide enough that no divisor
    is 0."""
    x = samples.x
    rows = np.zeros((2 * 66 + 1, FEATURES), dtype=np.int64)
    for k, label in enumerate(labels[:66]):
        mine = x[samples.labels == label]
        if len(mine) >= 50:
            lo, hi = np.percentile(mine, 0.5, axis=0), np.percentile(mine, 99.5, axis=0)
        else:
            lo, hi = mine.min(axis=0), mine.max(axis=0)
        margin = np.maximum(1, 0.1 * (hi - lo))
        rows[2 * k] = np.floor(lo - margin)
        rows[2 * k + 1] = np.ceil(hi + margin)
    spread = x.max(axis=0) - x.min(axis=0)
    widest = (rows[1:132:2] - rows[0:132:2]).max(axis=0)
    rows[132] = np.maximum(np.maximum(spread, widest + 1), 1)
    return rows


def plausibility_sum(rows, k, row):
    above = np.maximum(0, row - rows[2 * k + 1])
    below = np.maximum(0, rows[2 * k] - row)
    excess = above + below
    divisor = rows[132] - rows[2 * k + 1] + rows[2 * k]
    return float(np.sum(np.where(excess > 0, excess / divisor, 0.0)))


def character_number(label, labels):
    return labels.index(label) if label in labels[:66] else 0


def min_max_scaling(x):
    lo, hi = x.min(axis=0), x.max(axis=0)
    span = hi - lo
    scale = np.where(span > 0, 1.0 / np.where(span > 0, span, 1), 1.0)
    offset = np.where(span > 0, -lo / np.where(span > 0, span, 1), -lo)
    return scale, offset


def fitted_svc(x, y, class_weight=None):
    """A linear SVM over classes y with C from C_VALUES (and 10) by 3-fold
    cross-validated accuracy; returns (model, C)."""
    folds = StratifiedKFold(n_splits=3, shuffle=True, random_state=SEED)
    best_c, best_score = None, -1.0
    for c in C_VALUES + (10.0,):
        score = 0.0
        for train, test in folds.split(x, y):
            model = LinearSVC(C=c, dual=False, class_weight=class_weight, max_iter=10000).fit(x[train], y[train])
            score += np.mean(model.predict(x[test]) == y[test])
        if score > best_score:
            best_c, best_score = c, score
    return LinearSVC(C=best_c, dual=False, class_weight=class_weight, max_iter=10000).fit(x, y), best_c


def train_digits(samples):
    """Scale and offset of features 0-68, one-vs-rest linear weights, bias =
    -intercept, and per digit the bounds of every feature."""
    mask = samples.digit_ok & np.isin(samples.chars, list('0123456789'))
    x = samples.x[mask][:, :DIGIT_FEATURES]
    y = np.array([int(c) for c in samples.chars[mask]])
    scale, offset = min_max_scaling(x)
    model, c = fitted_svc(x * scale + offset, y)
    bounds = np.zeros((20, FEATURES), dtype=np.int64)
    for d in range(10):
        mine = samples.x[mask][y == d]
        bounds[2 * d], bounds[2 * d + 1] = mine.min(axis=0), mine.max(axis=0)
    return scale, offset, model.coef_.T.copy(), -model.intercept_, bounds, int(mask.sum()), c


def digit_scores(tables, row):
    scale, offset, weights, bias = tables[:4]
    return (row[:DIGIT_FEATURES] * scale + offset) @ weights - bias


def classify_digit(tables, row):
    """The digit read, or -1, as the digit classifier decides."""
    scores = digit_scores(tables, row)
    best, best_score = -1, 0.0
    for d in range(10):
        if scores[d] > best_score:
            best, best_score = d, scores[d]
    if best < 0:
        return -1
    bounds = tables[4]
    return best if bounds[2 * best][0] - 1 < row[0] < bounds[2 * best + 1][0] + 1 else -1


def italic_features(x):
    return np.delete(x, ITALIC_SKIPPED, axis=1)


def train_italic(samples, rng):
    """Italic against upright glyphs of the same families."""
    index = capped(np.arange(len(samples.x)), 40000, rng)
    x = italic_features(samples.x[index])
    scale, offset = min_max_scaling(x)
    model, c = fitted_svc(x * scale + offset, samples.italic[index].astype(int), 'balanced')
    return scale, offset, model.coef_[0], -model.intercept_[0], len(index), c


def italic_score(tables, row):
    scale, offset, weights, bias = tables[:4]
    return float((italic_features(row[None, :])[0] * scale + offset) @ weights - bias)


def write_tables(nodes, shape, labels, plausibility, digits, italic):
    folder = os.path.join(TOP, 'Resources/ocr')
    os.makedirs(folder, exist_ok=True)
    names = [name for name, _, _ in shape] + ['CSVM' + label for label in labels]
    out = bytearray(b'OSVM' + struct.pack('<III', TABLE_VERSION, FEATURES, len(names)))
    for name in names:
        w, rho = nodes[name][0], nodes[name][1]
        # One row: the weight vector with coefficient 1, class counts 1 and 0.
        out += struct.pack('<B', len(name)) + name.encode() + struct.pack('<iiiiid', 1, 1, -1, 1, 0, rho)
        out += np.asarray(w, dtype='<f8').tobytes() + struct.pack('<d', 1.0)
    files = {'svm_tree.bin': bytes(out)}
    files['plausibility.bin'] = (b'OPLS' + struct.pack('<III', TABLE_VERSION, 133, FEATURES)
                                 + plausibility.astype('<i4').tobytes())
    scale, offset, weights, bias, bounds = digits[:5]
    files['digits.bin'] = (b'ODIG' + struct.pack('<IIII', TABLE_VERSION, DIGIT_FEATURES, 10, FEATURES)
                           + b''.join(np.asarray(a, dtype='<f8').tobytes() for a in (scale, offset, weights, bias))
                           + bounds.astype('<i4').tobytes())
    scale, offset, weights, bias = italic[:4]
    files['italic.bin'] = (b'OITA' + struct.pack('<II', TABLE_VERSION, FEATURES - 1)
                           + b''.join(np.asarray(a, dtype='<f8').tobytes() for a in (scale, offset, weights))
                           + struct.pack('<d', bias))
    for file_name, data in files.items():
        with open(os.path.join(folder, file_name), 'wb') as out_file:
            out_file.write(data)
    return {name: hashlib.sha256(data).hexdigest() for name, data in files.items()}


def same_modulo_case(answer, truth):
    """The word stage settles c/C, o/O/0, s/S, u/U, v/V, w/W, x/X, z/Z, p/P
    and comma/apostrophe; the answer is right when it lands in the truth's
    group."""
    groups = ['cC', 'oO0', 'sS', 'uU', 'vV', 'wW', 'xX', 'zZ', 'pP', ",'"]
    truth = UMLAUT_VOWELS.get(truth, truth)
    if answer == truth:
        return True
    return any(answer in g and truth in g for g in groups)


def measure(nodes, children, labels, plausibility, digits, italic, held):
    answers, paths = evaluate_tree(nodes, children, held.x)
    figures = {}
    tree_right = plausible_right = 0
    known = held.labels != ''
    for i in np.flatnonzero(known):
        answer = answers[i]
        if answer.startswith('*'):
            continue
        right = same_modulo_case(label_text(answer), held.chars[i])
        tree_right += right
        if answer != 'gs':
            k = character_number(answer, labels)
            if plausibility_sum(plausibility, k, held.x[i]) / 183.0 >= 0.001:
                continue
        plausible_right += right
    total = int(known.sum())
    figures['treeAccuracy'] = tree_right / total
    figures['treeAccuracyAfterPlausibility'] = plausible_right / total
    figures['treeRejected'] = float(np.mean([answers[i].startswith('*') for i in np.flatnonzero(known)]))
    figures['negativesAccepted'] = float(np.mean([not answers[i].startswith('*') for i in np.flatnonzero(~known)])) \
        if (~known).any() else 0.0
    figures['treeSamples'] = total
    per_leaf = {}
    for label in labels:
        w, rho = nodes['CSVM' + label][:2]
        f = held.x @ w - rho
        mine = held.labels == label
        per_leaf[label] = {'samples': int(mine.sum()),
                           'accepted': float(np.mean(f[mine] > 0)) if mine.any() else None,
                           'falseAccepts': int(np.sum(f[~mine] > 0)),
                           'falseAcceptRate': float(np.mean(f[~mine] > 0))}
    figures['perLeaf'] = per_leaf
    digit_mask = held.digit_ok & np.isin(held.chars, list('0123456789'))
    read = [classify_digit(digits, row) for row in held.x[digit_mask]]
    truth = [int(c) for c in held.chars[digit_mask]]
    figures['digitAccuracy'] = float(np.mean(np.array(read) == np.array(truth)))
    figures['digitSamples'] = int(digit_mask.sum())
    scores = np.array([italic_score(italic, row) for row in held.x])
    figures['italicAccuracy'] = float(np.mean((scores >= 0) == held.italic))
    figures['italicSamples'] = len(scores)
    return figures, answers, paths


def write_vectors(labels, plausibility, digits, italic, held, answers, paths, count=50):
    """Held-out vectors spread over the characters with every figure the
    glyph recogniser computes from them."""
    rng = np.random.default_rng(SEED)
    known = np.flatnonzero(held.labels != '')
    chosen = sorted(rng.choice(known, count - 5, replace=False).tolist()
                    + rng.choice(np.flatnonzero(held.labels == ''), 5, replace=False).tolist())
    folder = os.path.join(TOP, 'Tests/data/ocr')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'tree_vectors.txt'), 'w') as out:
        out.write('# Held-out glyph features with the trained tables\' figures (Tools/ocrtrain/train_ocr.py):\n'
                  '# truth (character code), features, f at every node of the path (f > 0 takes the first child,\n'
                  '# and accepts at a leaf), the tree\'s answer with rejects marked, the plausibility character\n'
                  '# number and sum of the answer (-1 for a reject or "gs"), the ten digit scores, the italic score.\n')
        for i in chosen:
            row = held.x[i]
            out.write('truth %d\n' % (ord(held.chars[i]),))
            out.write('features ' + ' '.join('%d' % v for v in row) + '\n')
            out.write('path ' + ' '.join('%s %.17g' % (n, f) for n, f in paths[i]) + '\n')
            out.write('label %s\n' % answers[i])
            if answers[i].startswith('*') or answers[i] == 'gs':
                out.write('plausibility -1 0\n')
            else:
                k = character_number(answers[i], labels)
                out.write('plausibility %d %.17g\n' % (k, plausibility_sum(plausibility, k, row)))
            out.write('digits ' + ' '.join('%.17g' % s for s in digit_scores(digits, row)) + '\n')
            out.write('italic %.17g\n' % italic_score(italic, row))


def main():
    work = sys.argv[1]
    start = time.time()
    shape, labels = read_shape()
    children = {name: (pos, neg) for name, pos, neg in shape}
    train = Samples(work, 'train')
    held = Samples(work, 'heldout')
    missing = [label for label in labels if not np.any(train.labels == label)]
    if missing:
        sys.exit('no training glyphs for ' + ' '.join(missing))
    nodes = train_tree(work, shape, labels)
    plausibility = plausibility_table(train, labels)
    digits = train_digits(train)
    italic = train_italic(train, np.random.default_rng(SEED))
    hashes = write_tables(nodes, shape, labels, plausibility, digits, italic)
    figures, answers, paths = measure(nodes, children, labels, plausibility, digits, italic, held)
    write_vectors(labels, plausibility, digits, italic, held, answers, paths)
    counts = {label: int(np.sum(train.labels == label)) for label in labels}
    manifest = {
        'sources': {'renderer': 'Tools/ocrtrain/render_text.py (Tools/nettrain/render_pages.py)',
                    'features': 'Tools/ocrtrain/make_ocr_features',
                    'trainFonts': train.fonts, 'heldOutFonts': held.fonts,
                    'trainPages': train.pages, 'heldOutPages': held.pages},
        'seed': SEED,
        'trainer': 'sklearn %s LinearSVC (liblinear), linear, C in %s by 3-fold cross-validation, '
                   'standardisation folded into one weight row per node' % (
                       __import__('sklearn').__version__, list(C_VALUES)),
        'nodeCap': NODE_CAP,
        'trainSamplesPerLeaf': counts,
        'nodes': {name: {'C': c, 'positive': npos, 'negative': nneg}
                  for name, (w, rho, c, npos, nneg) in sorted(nodes.items())},
        'digitTrainSamples': digits[5],
        'digitC': digits[6],
        'italicTrainSamples': italic[4],
        'italicC': italic[5],
        'heldOut': figures,
        'trainingSeconds': round(time.time() - start, 1),
        'sha256': hashes,
    }
    with open(os.path.join(TOP, 'Resources/ocr/MANIFEST.json'), 'w') as out:
        json.dump(manifest, out, indent=1, sort_keys=True)
        out.write('\n')
    print('tree %.4f (after plausibility %.4f, rejected %.4f), digits %.4f, italic %.4f, %.0f s' % (
        figures['treeAccuracy'], figures['treeAccuracyAfterPlausibility'], figures['treeRejected'],
        figures['digitAccuracy'], figures['italicAccuracy'], time.time() - start))


if __name__ == '__main__':
    main()

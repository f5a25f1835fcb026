#!/usr/bin/env python3
"""Trains the recogniser's nets and exports their blobs.

    python3 Tools/nettrain/train_nets.py CROP_FOLDER [characters] [music] [NAME ...]

Without a choice it trains every net whose crops exist. The character nets
AllNet and NetDigits read train.crops and heldout.crops from make_crops (per
crop a 32-bit little-endian label and 29 x 29 pixels, row-major; -1 ink that
is no character, -2 a box joining neighbouring characters, both trained toward
-1 on every output), and dynamics-train.crops and dynamics-heldout.crops, the
dynamics letters of LilyPond's music font, when they exist; the music
nets read music-train.crops and music-heldout.crops from make_crops --boxes
(per crop a 32-bit net number, a 32-bit label, -1 for "every output low",
and the pixels). The script writes Resources/nets/NAME.blob (little-endian
float32 with the layer headers, the program's layout), updates the nets'
entries of Resources/nets/MANIFEST.json, writes the golden fixtures
Tests/data/nets/NAME-golden.txt and prints the held-out table.

The program reads a crop as values[x][y] = 1 - p / 128; training on the
transposed crops makes torch's own (map, channel, x, y) weight order and its
(map, x, y) flattening the order the blob needs. Up to three nets (NETTRAIN_JOBS)
train at once, one thread each. Needs python3-torch.
"""

import hashlib
import json
import multiprocessing
import os
import sys
import time

import numpy as np
import torch
from PIL import Image, ImageFilter

from music_boxes import MUSIC_NETS, REJECT, UNREAD_MUSIC_KINDS
import render_music
import render_own
import render_verovio
from render_pages import JOBS

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SIZE = 29
THREADS = 1          # the fastest on a machine busy with builds
NOTHING = -1         # a crop on which every output is to be low
JOINED = -2          # a character crop joining neighbouring characters: every output low
# The joined crops AllNet trains on, at most this share of its character
# crops (a seeded choice).
JOIN_SHARE = 0.5

ALLNET_LABELS = (list(range(34, 60)) + list(range(66, 92)) + list(range(17, 27))
                 + [2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16, 27, 28, 29, 30, 31, 32, 33,
                    60, 61, 62, 63, 64, 65, 92, 93, 94, 95])
DIGIT_LABELS = list(range(17, 27))


def code(char):
    return ord(char) - 31


# Characters one shape after FitInto fills the box; the comma's partner,
# the apostrophe, has no class.
SAME_SHAPE = ['oO0', 'cC', 'sS', 'vV', 'wW', 'xX', 'zZ', 'lI1|']

CHARACTER_SOURCES = ('Tools/nettrain/render_pages.py sets "train" (DejaVu, Liberation, FreeFont) and '
                     '"heldout" (URW base35), cut by make_crops with the joins of two and three neighbouring '
                     'characters as negatives; AllNet also "dynamics-train" and "dynamics-heldout" (the dynamics '
                     'letters of LilyPond\'s Emmentaler, other design sizes held out) as negatives')
MUSIC_SOURCES = ('Tools/nettrain/render_music.py sets "train" and "heldout" (LilyPond 2.24, Emmentaler) and '
                 'Tools/nettrain/render_verovio.py sets "train" and "heldout" (Verovio, Leipzig, Leland, Gootville '
                 'and Petaluma) and Tools/nettrain/render_own.py sets "train" and "heldout" (the program\'s own '
                 'drawing through its paint context, Corvina12), the same generated score plans; held-out pages: other scores, seeds and one staff '
                 'size never trained; "unseenFont": render_verovio.py set "unseen" (Bravura, never trained); boxes by '
                 'Tools/nettrain/music_boxes.py, cut by make_crops --boxes')
# Crop files of the music nets (CROP_FOLDER/NAME.crops), per engraver: the
# nets train on every one that exists, "heldOut" measures the trained fonts'
# held-out pages, "unseenFont" the pages in a font no net trains on.
MUSIC_TRAIN = ('music-train', 'verovio-train', 'own-train')
MUSIC_HELDOUT = ('music-heldout', 'verovio-heldout', 'own-heldout')
MUSIC_UNSEEN = 'music-unseen'
# The questions the recogniser asked on the training pages, labelled by
# real_questions.py (make_crops --boxes), and the nets that learn from them
# when refined: those that fell short on the questions of the held-out pages.
QUESTION_TRAIN = tuple(name + '-questions' for name in MUSIC_TRAIN)
QUESTION_NETS = ('dotNet', 'flagNet', 'noteheadsNet', 'shortTieNet', 'stemNotesLinesNet', 'stemNotesSpacesNet',
                 'wholeNotesNet', 'wholeNotesOnSpacesNet')
# Refining goes on from a net's blob for this share of its epochs, at this
# learning rate, on its page crops and, repeated up to QUESTION_REPEAT times
# toward the page crops' count, its questions.
REFINE_SHARE = 0.5
REFINE_RATE = 5e-4
QUESTION_REPEAT = 3
# The first seed and the score count of every music page set.
PAGE_SEEDS = {
    'render_music.py': {name: {'seed': v[0], 'scores': v[1]} for name, v in render_music.SETS.items()},
    'render_verovio.py': {name: {'seed': v[0], 'scores': v[1], 'fonts': list(v[2])}
                          for name, v in render_verovio.SETS.items()},
    'render_own.py': {name: {'seed': v[0], 'scores': v[1], 'fonts': ['Corvina12']}
                      for name, v in render_own.SETS.items()},
}

# Sample-epochs a music net trains for: the epochs follow its sample count.
# The general music net, with 70 outputs, gets more.
MUSIC_BUDGET = 400000
GENERAL_MUSIC_BUDGET = 800000
MUSIC_EPOCHS = (4, 150)
# Class balance of the music nets' training crops: the reject (or nothing)
# crops at most this many times the symbol crops, but keeping a good number
# for their variety; every symbol class repeated up to a share of the
# largest one, and all of them up to a share of the rejects kept.
REJECT_SHARE = 1.5
MIN_REJECTS = 6000
RARE_SHARE = 0.3
SYMBOL_SHARE = 0.5
MAX_REPEAT = 20
# Nets whose balanced page crops also train in a varied copy: the content
# scaled and moved a little in its box, the strokes a little thicker or
# thinner, as other music fonts and scans draw the symbol.
VARIED_NETS = ('flagNet',)
VARIED_SCALE = (0.85, 1.15)
VARIED_SHIFT = 1.5

# name word, labels, seed, epochs (None: from the sample count), group
CROP_FOLDER = ['']     # set by main

NETS = [
    ('all', ALLNET_LABELS, 52, 36, 'characters'),
    ('digitRecognitionNet', DIGIT_LABELS, 53, 24, 'characters'),
] + [(name, labels, 60 + i, None, 'music') for i, (name, labels) in enumerate(MUSIC_NETS)]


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
    labels = raw[:, :4].copy().view('<i4').ravel().astype(np.int64)
    pixels = raw[:, 4:].reshape(-1, SIZE, SIZE)
    return labels, pixels


def read_music_crops(path):
    """(net numbers, labels, pixels) of make_crops --boxes."""
    raw = np.fromfile(path, dtype=np.uint8).reshape(-1, 8 + SIZE * SIZE)
    nets = raw[:, :4].copy().view('<i4').ravel().astype(np.int64)
    labels = raw[:, 4:8].copy().view('<i4').ravel().astype(np.int64)
    pixels = raw[:, 8:].reshape(-1, SIZE, SIZE)
    return nets, labels, pixels


def net_inputs(pixels):
    """pixels[n][y][x] -> values[n][1][x][y] as the program computes them."""
    values = 1.0 - pixels.astype(np.float32).transpose(0, 2, 1) / np.float32(128.0)
    return torch.from_numpy(np.ascontiguousarray(values[:, None]))


def select(labels, pixels, table):
    """The crops of the table's labels as class indices; a NOTHING or JOINED
    crop keeps its label as index."""
    index = {label: i for i, label in enumerate(table)}
    index[NOTHING] = NOTHING
    index[JOINED] = JOINED
    keep = np.array([label in index for label in labels], dtype=bool)
    classes = np.array([index[label] for label in labels[keep]], dtype=np.int64)
    return classes, pixels[keep]


def balance(classes, pixels, table, seed):
    """Caps the reject (or nothing) crops and repeats the rare symbol classes
    and, where the symbols are few, all of them."""
    rng = np.random.default_rng(seed)
    reject = table.index(REJECT) if REJECT in table else NOTHING
    symbol = classes != reject
    counts = np.bincount(classes[symbol], minlength=len(table))
    largest = counts.max()
    chosen = [np.flatnonzero(symbol)]
    for c in np.flatnonzero(counts):
        repeat = min(MAX_REPEAT, int(np.ceil(RARE_SHARE * largest / counts[c]))) - 1
        chosen += [np.flatnonzero(classes == c)] * max(0, repeat)
    chosen = np.concatenate(chosen)
    rejects = np.flatnonzero(~symbol)
    cap = max(int(REJECT_SHARE * len(chosen)), MIN_REJECTS)
    if len(rejects) > cap:
        rejects = rng.choice(rejects, cap, replace=False)
    repeat = min(MAX_REPEAT, int(np.ceil(SYMBOL_SHARE * len(rejects) / len(chosen))))
    chosen = [chosen] * max(1, repeat)
    order = np.concatenate(chosen + [rejects])
    return classes[order], pixels[order]


def varied(pixels, seed):
    """A copy of the crops, each scaled by its own factors across and down
    about its centre, moved by up to VARIED_SHIFT pixels, and in two of three
    its strokes thickened or thinned by half a pixel. The edges are repeated
    outward, so staff lines run on to the crop's border."""
    rng = np.random.default_rng(seed)
    pad = SIZE // 4
    c = (SIZE - 1) / 2 + pad
    out = np.empty_like(pixels)
    for i, crop in enumerate(pixels):
        sx, sy = rng.uniform(*VARIED_SCALE, 2)
        dx, dy = rng.uniform(-VARIED_SHIFT, VARIED_SHIFT, 2)
        image = Image.fromarray(np.pad(crop, pad, mode='edge'))
        # PIL maps each output pixel to its input position.
        image = image.transform(image.size, Image.AFFINE, (1 / sx, 0, c - (c + dx) / sx, 0, 1 / sy, c - (c + dy) / sy),
                                resample=Image.BILINEAR)
        stroke = rng.integers(3)
        if stroke:
            image = Image.blend(image, image.filter(ImageFilter.MinFilter(3) if stroke == 1 else
                                                    ImageFilter.MaxFilter(3)), 0.5)
        out[i] = np.asarray(image)[pad:pad + SIZE, pad:pad + SIZE]
    return out


def train(classes, pixels, count, seed, epochs, start=None, rate=2e-3):
    """A net trained from seeded weights, or on from the blob at start."""
    torch.manual_seed(seed)
    generator = torch.Generator().manual_seed(seed)
    net = Net(count) if start is None else load_blob(start, count)
    inputs = net_inputs(pixels)
    targets = -torch.ones(len(classes), count)
    marked = torch.from_numpy(np.flatnonzero(classes >= 0))
    targets[marked, torch.from_numpy(classes)[marked]] = 1.0
    optimiser = torch.optim.Adam(net.parameters(), lr=rate)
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


def load_blob(path, classes):
    """A torch net holding the weights of a blob in the program's layout
    (blob()'s inverse)."""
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


def cap_joined(classes, pixels, seed):
    """At most JOIN_SHARE of the character crops as joins, a seeded choice."""
    joined = np.flatnonzero(classes == JOINED)
    cap = int(JOIN_SHARE * (classes >= 0).sum())
    if len(joined) <= cap:
        return classes, pixels
    dropped = np.random.default_rng(seed).choice(joined, len(joined) - cap, replace=False)
    keep = np.ones(len(classes), dtype=bool)
    keep[dropped] = False
    return classes[keep], pixels[keep]


def above(raw, share):
    """The share of crops whose best score (raw output + 1) / 2 is above share."""
    return float(((raw.max(axis=1) + 1) / 2 > share).mean()) if len(raw) else 0.0


def measure_characters(raw, classes, table, dynamics=None):
    """measure() over the characters, with the share of right letters and
    digits that start a text line (score above 0.95) and, for the negatives,
    how often a join of neighbours and a music-font dynamics letter (or a join
    of them) scores above 0.5. dynamics: (raw, classes) or None."""
    chars = classes >= 0
    result = measure(raw[chars], classes[chars], table)
    best = raw[chars].argmax(axis=1)
    letters = np.array([c < len(table) and (table[c] in range(34, 60) or table[c] in range(66, 92)
                                            or table[c] in range(17, 27)) for c in classes[chars]], dtype=bool)
    starts = (best == classes[chars]) & ((raw[chars].max(axis=1) + 1) / 2 > 0.95)
    result['lettersStartingLine'] = float(starts[letters].mean()) if letters.any() else 0.0
    result['joinedSamples'] = int((classes == JOINED).sum())
    result['joinedAbove05'] = above(raw[classes == JOINED], 0.5)
    if dynamics is not None:
        d_raw, d_classes = dynamics
        result['dynamicsLetters'] = int((d_classes == NOTHING).sum())
        result['dynamicsLettersAbove05'] = above(d_raw[d_classes == NOTHING], 0.5)
        result['dynamicsJoined'] = int((d_classes == JOINED).sum())
        result['dynamicsJoinedAbove05'] = above(d_raw[d_classes == JOINED], 0.5)
    return result


def confidence(raw):
    """The program's confidence: the distance of the two best outputs, 0.95
    once it reaches 1.05."""
    ordered = np.sort(raw, axis=1)
    distance = ordered[:, -1] - ordered[:, -2]
    return np.where(distance >= 1.05, 0.95, distance)


def label_counts(classes, table):
    counts = {}
    for c in classes:
        label = NOTHING if c == NOTHING else table[c]
        counts[str(label)] = counts.get(str(label), 0) + 1
    return dict(sorted(counts.items(), key=lambda item: int(item[0])))


def measure_music(raw, classes, table):
    """Right answers of a music net. With a reject class: the share of
    symbols rejected and of reject crops taken for a symbol. Without (the
    general net): a symbol counts when its label wins, a crop without one
    when the confidence stays below the merge's 0.5."""
    best = raw.argmax(axis=1)
    symbol = classes != NOTHING
    result = {'samples': int(len(classes)), 'perLabel': label_counts(classes, table)}
    if REJECT in table:
        reject = table.index(REJECT)
        symbol = classes != reject
        right = best == classes
        result['exact'] = float(right.mean())
        result['symbolRejected'] = float((best[symbol] == reject).mean()) if symbol.any() else 0.0
        result['nothingTakenForSymbol'] = float((best[~symbol] != reject).mean()) if (~symbol).any() else 0.0
    else:
        sure = confidence(raw) >= 0.5
        right = np.where(symbol, best == classes, ~sure)
        result['exact'] = float(right.mean())
        result['symbolsRight'] = float((best[symbol] == classes[symbol]).mean()) if symbol.any() else 0.0
        result['symbolsAccepted'] = (float(((best == classes) & sure)[symbol].mean()) if symbol.any() else 0.0)
        result['nothingAccepted'] = float(sure[~symbol].mean()) if (~symbol).any() else 0.0
    answered = set(int(b) for b in best)
    trained = set(int(c) for c in classes if c != NOTHING)
    result['neverAnswered'] = [table[c] for c in sorted(trained - answered)]
    return result


def write_golden(path, name, raw, pixels, classes, table):
    """A few dozen held-out crops spread over the classes, whose two best
    outputs are far enough apart that rounding cannot swap them."""
    chosen = []
    seen = {}
    per_class = max(2, 40 // len(table))
    for i in range(len(classes)):
        ordered = np.sort(raw[i])
        if ordered[-1] - ordered[-2] < 1e-3 or seen.get(classes[i], 0) >= per_class or len(chosen) >= 40:
            continue
        seen[classes[i]] = seen.get(classes[i], 0) + 1
        chosen.append(i)
    with open(path, 'w') as out:
        out.write(f'# Written by Tools/nettrain/train_nets.py: held-out crops of the net "{name}", per case\n')
        out.write('# its true label (-1: none of the net\'s symbols), the 29 rows of pixels (0 ink, 255 paper)\n')
        out.write('# and torch\'s raw outputs.\n')
        for i in chosen:
            out.write(f'case {NOTHING if classes[i] < 0 else table[classes[i]]}\n')
            for row in pixels[i]:
                out.write(' '.join(str(int(p)) for p in row) + '\n')
            out.write('outputs ' + ' '.join(f'{v:.9f}' for v in raw[i]) + '\n')
    return len(chosen)


def golden_order(classes, seed):
    """Held-out crops in a seeded order, so the fixtures mix pages."""
    return np.random.default_rng(seed).permutation(len(classes))


def page_count(name):
    """The pages of a music page set in the crop folder."""
    folder = os.path.join(CROP_FOLDER[0], name)
    return len([n for n in os.listdir(folder) if n.endswith('.json')]) if os.path.isdir(folder) else 0


def train_one(job):
    name, table, seed, epochs, group, data, refine = job
    torch.set_num_threads(THREADS)
    (train_classes, train_pixels), (held_classes, held), parts, unseen, questions = data
    if not any(c not in (NOTHING, table.index(REJECT) if REJECT in table else NOTHING) for c in train_classes):
        print(f'{name}: the pages hold none of its symbols; not trained', flush=True)
        return name, None
    started = time.time()
    if group == 'music':
        train_classes, train_pixels = balance(train_classes, train_pixels, table, seed)
        if name in VARIED_NETS:
            train_classes = np.concatenate([train_classes, train_classes])
            train_pixels = np.concatenate([train_pixels, varied(train_pixels, seed)])
        budget = MUSIC_BUDGET if REJECT in table else GENERAL_MUSIC_BUDGET
        epochs = int(np.clip(round(budget / len(train_classes)), *MUSIC_EPOCHS))
    else:
        train_classes, train_pixels = cap_joined(train_classes, train_pixels, seed)
    start, rate, refined = None, 2e-3, None
    if refine:
        start = os.path.join(ROOT, 'Resources', 'nets', name + '.blob')
        rate = REFINE_RATE
        epochs = max(1, int(round(REFINE_SHARE * epochs)))
        with open(start, 'rb') as f:
            started_from = hashlib.sha256(f.read()).hexdigest()
        refined = {'from': started_from, 'epochs': epochs, 'learningRate': rate,
                   'questionSamples': 0}
        if questions is not None:
            # Only the labels the pages taught: the others stay never answered.
            taught = np.isin(questions[0], np.unique(train_classes))
            q_classes, q_pixels = questions[0][taught], questions[1][taught]
            if len(q_classes):
                repeat = int(np.clip(len(train_classes) // len(q_classes), 1, QUESTION_REPEAT))
                train_classes = np.concatenate([train_classes] + [q_classes] * repeat)
                train_pixels = np.concatenate([train_pixels] + [q_pixels] * repeat)
                refined['questionSamples'] = int(len(q_classes))
                refined['questionRepeat'] = repeat
                refined['questionsPerLabel'] = label_counts(q_classes, table)
    net = train(train_classes, train_pixels, len(table), seed, epochs, start, rate)
    seconds = time.time() - started
    data = blob(net)
    data.tofile(os.path.join(ROOT, 'Resources', 'nets', name + '.blob'))
    raw = outputs(net, held)
    train_raw = outputs(net, train_pixels)
    if group == 'music':
        result = measure_music(raw, held_classes, table)
        if len(parts) > 1:
            result['perSet'] = {part: measure_music(raw[parts == k], held_classes[parts == k], table)['exact']
                                for k, part in enumerate(MUSIC_HELDOUT) if (parts == k).any()}
        train_result = measure_music(train_raw, train_classes, table)
        order = golden_order(held_classes, seed)
        raw, held, held_classes = raw[order], held[order], held_classes[order]
    else:
        dynamics = (outputs(net, unseen[1]), unseen[0]) if unseen is not None else None
        result = measure_characters(raw, held_classes, table, dynamics)
        chars = train_classes >= 0
        train_result = {'exact': float((train_raw[chars].argmax(axis=1) == train_classes[chars]).mean())}
    golden = write_golden(os.path.join(ROOT, 'Tests', 'data', 'nets', name + '-golden.txt'), name, raw, held,
                          held_classes, table)
    entry = {
        'sources': MUSIC_SOURCES if group == 'music' else CHARACTER_SOURCES,
        'seed': seed,
        'epochs': epochs,
        'trainingSamples': int(len(train_classes)),
        'trainingAccuracy': train_result['exact'],
        'heldOut': result,
        'goldenCases': golden,
        'trainingSeconds': round(seconds, 1),
        'floats': int(data.size),
        'sha256': hashlib.sha256(data.tobytes()).hexdigest(),
    }
    if group == 'music':
        if unseen is not None and len(unseen[0]):
            entry['unseenFont'] = measure_music(outputs(net, unseen[1]), unseen[0], table)
        entry['trainingSets'] = [n for n in MUSIC_TRAIN if os.path.exists(os.path.join(CROP_FOLDER[0], n + '.crops'))]
        if refined:
            entry['refined'] = dict(refined, questionSets=[
                n for n in QUESTION_TRAIN if os.path.exists(os.path.join(CROP_FOLDER[0], n + '.crops'))],
                pages={n: page_count(n) for n in MUSIC_TRAIN + MUSIC_HELDOUT + (MUSIC_UNSEEN,) if page_count(n)})
        entry['pageSeeds'] = PAGE_SEEDS
        entry['labels'] = table
        entry['trainingPerLabel'] = train_result['perLabel']
        trained = {int(label) for label in train_result['perLabel']}
        entry['untrainedLabels'] = [label for label in table if label not in trained]
        if REJECT not in table:
            entry['unreadLabels'] = UNREAD_MUSIC_KINDS
    print(name, json.dumps(entry['heldOut']), flush=True)
    return name, entry


def read_character_sets(folder):
    """(train, held-out, dynamics held-out or None) character crops as
    (labels, pixels); the dynamics training crops, where they exist, join the
    training crops."""
    def read(name):
        path = os.path.join(folder, name + '.crops')
        return read_crops(path) if os.path.exists(path) else None

    train = read('train')
    dynamics = read('dynamics-train')
    if dynamics is not None:
        train = tuple(np.concatenate(pair) for pair in zip(train, dynamics))
    return train, read('heldout'), read('dynamics-heldout')


def load_sets(folder, group):
    """Per net of the group its (train, held-out) crops as class indices; for
    the music nets also the held-out crops' set numbers (MUSIC_HELDOUT order)
    and the unseen font's crops (or None); for the character nets no set
    numbers and the held-out dynamics crops (or None) in its place."""
    if group == 'characters':
        train, held, dynamics = read_character_sets(folder)

        def per_character_net(index, table):
            # The digit net's callers never show it letters or joins.
            negatives = table == ALLNET_LABELS
            sets = [select(*s, table) for s in (train, held)]
            if not negatives:
                sets = [(c[c >= 0], p[c >= 0]) for c, p in sets]
            extra = select(*dynamics, table) if dynamics is not None and negatives else None
            return tuple(sets) + (np.zeros(0, dtype=np.int64), extra, None)

        return per_character_net

    def read(names):
        found = [(k, read_music_crops(os.path.join(folder, n + '.crops'))) for k, n in enumerate(names)
                 if os.path.exists(os.path.join(folder, n + '.crops'))]
        return (np.concatenate([nets for _, (nets, _, _) in found]),
                np.concatenate([labels for _, (_, labels, _) in found]),
                np.concatenate([pixels for _, (_, _, pixels) in found]),
                np.concatenate([np.full(len(nets), k) for k, (nets, _, _) in found]))

    train, held = read(MUSIC_TRAIN), read(MUSIC_HELDOUT)
    asked = read(QUESTION_TRAIN) if any(os.path.exists(os.path.join(folder, n + '.crops'))
                                        for n in QUESTION_TRAIN) else None
    unseen_path = os.path.join(folder, MUSIC_UNSEEN + '.crops')
    unseen = read_music_crops(unseen_path) if os.path.exists(unseen_path) else None

    def per_net(index, table):
        out = []
        for nets, labels, pixels, parts in (train, held):
            mine = nets == index
            out.append(select(labels[mine], pixels[mine], table))
        nets, labels, _, parts = held
        keep = np.array([label in table or label == NOTHING for label in labels[nets == index]], dtype=bool)
        out.append(parts[nets == index][keep])
        if unseen is None:
            out.append(None)
        else:
            u_nets, u_labels, u_pixels = unseen
            out.append(select(u_labels[u_nets == index], u_pixels[u_nets == index], table))
        if asked is None:
            out.append(None)
        else:
            q_nets, q_labels, q_pixels, _ = asked
            out.append(select(q_labels[q_nets == index], q_pixels[q_nets == index], table))
        return tuple(out)

    return per_net


def chosen_nets(folder, words):
    groups = {'characters': os.path.exists(os.path.join(folder, 'train.crops')),
              'music': os.path.exists(os.path.join(folder, 'music-train.crops'))}
    if not words:
        return [net for net in NETS if groups[net[4]]]
    unknown = [w for w in words if w not in groups and w not in [net[0] for net in NETS]]
    if unknown:
        sys.exit('unknown nets: ' + ' '.join(unknown))
    return [net for net in NETS if net[4] in words or net[0] in words]


def main():
    args = sys.argv[1:]
    refine = '--refine' in args
    if refine:
        args.remove('--refine')
    if not args:
        sys.exit('usage: train_nets.py CROP_FOLDER [characters] [music] [NAME ...] [--refine]')
    torch.set_num_threads(THREADS)
    folder = args[0]
    CROP_FOLDER[0] = folder
    nets = chosen_nets(folder, args[1:] or (list(QUESTION_NETS) if refine else []))
    if refine and any(net[4] != 'music' for net in nets):
        sys.exit('only music nets are refined')
    music_numbers = {name: i for i, (name, _) in enumerate(MUSIC_NETS)}
    loaders = {group: load_sets(folder, group) for group in {net[4] for net in nets}}
    jobs = [(name, table, seed, epochs, group, loaders[group](music_numbers.get(name), table), refine)
            for name, table, seed, epochs, group in nets]
    # The largest first, so that the last to finish is a short one.
    jobs.sort(key=lambda job: -len(job[5][0][0]))
    os.makedirs(os.path.join(ROOT, 'Resources', 'nets'), exist_ok=True)
    with multiprocessing.get_context('fork').Pool(JOBS) as pool:
        results = pool.map(train_one, jobs, chunksize=1)
    manifest_path = os.path.join(ROOT, 'Resources', 'nets', 'MANIFEST.json')
    manifest = {}
    if os.path.exists(manifest_path):
        with open(manifest_path) as f:
            manifest = json.load(f)
    for name, entry in results:
        # The real questions stay measured on the blob they were asked of,
        # until real_questions.py measures the new one.
        if entry and 'realQuestions' in manifest.get(name, {}):
            entry['realQuestions'] = manifest[name]['realQuestions']
    manifest.update((name, entry) for name, entry in results if entry)
    manifest = {name: manifest[name] for name, *_ in NETS if name in manifest}
    with open(manifest_path, 'w') as out:
        json.dump(manifest, out, indent=2)
        out.write('\n')


if __name__ == '__main__':
    main()

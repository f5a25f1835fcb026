#!/usr/bin/env python3
"""Measures the music nets on the questions the recogniser really asks them.

    /usr/bin/python3 Tools/nettrain/real_questions.py WORK [SET ...] [--manifest] [--crops OUTPUT]

SET names a page folder WORK/SET of music pages with their truth (by default
the held-out pages of the trained fonts and the unseen font's pages). Each
page goes as a bilevel TIFF at its resolution through the whole recognition job
(build/Tools/nettrain/record_questions), which writes every question a net
answered: net, box, answer and the crop the net read. Each question is
labelled from the page's truth as its caller would want it answered: the
symbol boxes music_boxes.py forms for that net (unmoved) are the places
where the net's symbol stands, and question_label weighs the asked box's
overlap with them, the share of the symbol's ink it holds and the distance
of the centres; questions neither clearly about a symbol nor clearly
without one are left out as doubtful and only counted. Prints per net the
share of right answers on the trained fonts and on the unseen font
(train_nets.py's measure); --manifest records them as "realQuestions" in
Resources/nets/MANIFEST.json; --crops writes the labelled questions with
their crops as make_crops --boxes does, for training. The questions and
their labels stay in WORK/questions.
"""

import json
import multiprocessing
import os
import subprocess
import sys

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from music_boxes import (BOX_FORMING, MUSIC_NETS, NET_INDEX, NOTHING, REJECT, Page, ink_check,  # noqa: E402
                         overlap, read_pgm)
from render_pages import JOBS  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
RECORDER = os.path.join(ROOT, 'build', 'Tools', 'nettrain', 'record_questions')
TRAINED_SETS = ('music-heldout', 'verovio-heldout', 'own-heldout')
UNSEEN_SET = 'music-unseen'
NEAR = 0.5      # staff spaces: a question this close to a symbol asks about it
FAR = 1.0       # staff spaces: no symbol this close, the answer is reject
WHOLE = 0.75    # share of a symbol's ink the box must hold to ask about it
GLIMPSE = 0.25  # share of a symbol's ink below which the box does not hold it
OVERLAPPING = 0.25  # overlap (IoU) with the formed box of a question near a symbol
SAME_BOX = 0.65     # overlap (IoU) at which the asked box is the formed box
APART = 0.5         # overlap (IoU) below which a far box is not the formed box
# The kinds of the objects whose ink each net's symbol boxes hold (every
# object for the general music net).
SYMBOL_KINDS = {
    'dotNet': ('dot',), 'flagNet': ('flag',), 'noteheadsNet': ('notehead',), 'pedalsNet': ('pedal',),
    'restsNet': ('rest',), 'semicircleTimeSignNet': ('timesig',), 'shortTieNet': ('tie', 'slur'),
    'SimileMarkNet': ('simile',), 'SingleDigitsNet': ('fingering', 'tupletnumber'),
    'solidNoteheadsNet': ('notehead',), 'stemMiddlesNet': ('stem',), 'stemNotesLinesNet': ('notehead',),
    'stemNotesSpacesNet': ('notehead',), 'timeSignNumbersNet': ('tsdigit', 'timesig'), 'TrillNet': ('trill',),
    'wholeNotesNet': ('wholenote',), 'wholeNotesOnLinesNet': ('wholenote',), 'wholeNotesOnSpacesNet': ('wholenote',),
}
# Per net the kinds whose every object keeps the training's reject boxes
# away (music_boxes.py's anchors), though only some of them are the net's
# symbol (short ties; digits 1 to 5): a question on one of the others asks
# about a shape the net was neither taught nor taught to reject.
UNTAUGHT_KINDS = {'shortTieNet': ('tie', 'slur'), 'SingleDigitsNet': ('fingering', 'tupletnumber', 'tsdigit')}
NET_LABELS = dict(MUSIC_NETS)
CROP_SIZE = 29  # the nets' input, a crop's side


class ExactPage(Page):
    """The truth's boxes as the formers make them, unmoved."""

    def jitter(self, box, amount=2):
        return box


def symbol_places(truth):
    """Per net name: the boxes its callers form around each of its symbols
    (unmoved), the part of the symbol's ink box inside each, their labels,
    and the ink boxes of the objects of the net's untaught kinds that no
    formed box stands for (slurs and longer ties, digits above 5)."""
    page = ExactPage(truth, np.random.default_rng(0), 1)
    places = {}
    for name, former, _, _ in BOX_FORMING:
        items = [(label, box) for _, label, box in former(page) if label not in (REJECT, NOTHING)]
        kinds = SYMBOL_KINDS.get(name)
        objects = [o['box'] for o in page.objects if not o.get('inkless') and (kinds is None or o['kind'] in kinds)]
        ink = [symbol_ink(box, objects) for _, box in items]
        untaught = UNTAUGHT_KINDS.get(name, ())
        unformed = [o['box'] for o in page.kind(*untaught) if not any(same_ink(o['box'], i) for i in ink)]
        places[name] = (np.array([box for _, box in items], dtype=np.float64).reshape(-1, 4),
                        np.array(ink, dtype=np.float64).reshape(-1, 4),
                        np.array([label for label, _ in items], dtype=np.int64),
                        np.array(unformed, dtype=np.float64).reshape(-1, 4))
    return places


def same_ink(box, ink):
    """Whether a symbol's ink box (clipped to its formed box) is mostly the
    object's box."""
    return overlap(box, ink) >= SAME_BOX * max(1, box[2] * box[3])


def symbol_ink(formed, objects):
    """The ink box of the object that overlaps the formed box most, clipped
    to it; the formed box itself when none does."""
    best, most = None, 0
    for box in objects:
        area = overlap(formed, box)
        if area > most:
            best, most = box, area
    if best is None:
        return formed
    x0, y0 = max(formed[0], best[0]), max(formed[1], best[1])
    x1 = min(formed[0] + formed[2], best[0] + best[2])
    y1 = min(formed[1] + formed[3], best[1] + best[3])
    return [x0, y0, x1 - x0, y1 - y0]


def overlaps(box, boxes):
    """The area each of the boxes (n x 4) shares with the box."""
    w = np.minimum(box[0] + box[2], boxes[:, 0] + boxes[:, 2]) - np.maximum(box[0], boxes[:, 0])
    h = np.minimum(box[1] + box[3], boxes[:, 1] + boxes[:, 3]) - np.maximum(box[1], boxes[:, 1])
    return np.maximum(w, 0) * np.maximum(h, 0)


def question_label(box, places, space, absent):
    """The answer the caller wants for an asked box: a symbol's label when the
    box holds nearly all of the symbol's ink and is the box the callers form
    around it (nearly the same box, or its centre within half a staff space
    and overlapping it well); the reject label (absent) when for every
    symbol the box holds little of its ink, or its formed box lies far and
    overlaps it by less than half, and it holds no untaught object nearly
    whole; None (doubtful) otherwise."""
    formed, ink, labels, unformed = places
    if len(unformed) and np.any(overlaps(box, unformed) >= WHOLE * np.maximum(1.0, unformed[:, 2] * unformed[:, 3])):
        absent = None
    if not len(labels):
        return absent
    x, y, w, h = box
    shared = overlaps(box, formed)
    iou = shared / (w * h + formed[:, 2] * formed[:, 3] - shared)
    inside = overlaps(box, ink) / np.maximum(1.0, ink[:, 2] * ink[:, 3])
    distance = np.hypot(formed[:, 0] + formed[:, 2] / 2 - (x + w / 2), formed[:, 1] + formed[:, 3] / 2 - (y + h / 2))
    near = distance <= max(2.0, NEAR * space)
    symbol = (inside >= WHOLE) & ((near & (iou >= OVERLAPPING)) | (iou >= SAME_BOX))
    if symbol.any():
        return int(labels[np.flatnonzero(symbol)[iou[symbol].argmax()]])
    if np.all((inside < GLIMPSE) | ((distance > FAR * space) & (iou < APART))):
        return absent
    return None


def convert(job):
    """The page as a TIFF at its resolution; None for a page whose truth does
    not fit its ink."""
    pgm, truth_path, tif = job
    with open(truth_path) as f:
        truth = json.load(f)
    image = read_pgm(pgm)
    if not ink_check(truth, image):
        return None
    # Bilevel like the pages, in the form a scanner writes them.
    Image.fromarray(image).convert('1', dither=Image.NONE).save(tif, compression='group4',
                                                               dpi=(truth['dpi'], truth['dpi']))
    return tif


def record(job):
    """Runs the recorder over a list of pages into a question file; the
    file and the pages the job did not finish."""
    output, pages = job
    run = subprocess.run([RECORDER, output] + pages, check=False, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode and not os.path.exists(output):
        sys.exit(f'{RECORDER} failed: {run.stderr}')
    return output, [line.split()[0] for line in run.stderr.splitlines() if line.endswith(' was not recognised')]


def read_questions(path):
    """{page: [(net, box, label, confidence, crop)]} of a question file and
    its crops (the bytes the net read)."""
    questions = {}
    page = None
    size = CROP_SIZE * CROP_SIZE
    with open(path) as f, open(path + '.crops', 'rb') as crops:
        for line in f:
            words = line.split()
            if words[0] == 'page':
                page = words[1]
                questions[page] = []
            else:
                questions[page].append((words[0], [int(w) for w in words[1:5]], int(words[5]), float(words[6]),
                                        crops.read(size)))
    return questions


def label_page(job):
    """(net, truth label, answer, confidence, crop) of each question of one
    page that is not doubtful, and the count of doubtful ones per net."""
    truth_path, questions = job
    pgm = truth_path[:-5] + '.pgm'
    with open(truth_path) as f:
        truth = json.load(f)
    ink_check(truth, read_pgm(pgm))
    space = float(truth['staff_space'])
    places = symbol_places(truth)
    labelled, doubtful = [], {}
    for net, box, answer, confidence, crop in questions:
        if net not in places:
            continue
        absent = REJECT if REJECT in NET_LABELS[net] else NOTHING
        label = question_label(box, places[net], space, absent)
        if label is None:
            doubtful[net] = doubtful.get(net, 0) + 1
        else:
            labelled.append((net, label, answer, confidence, crop))
    return labelled, doubtful


def measure(rows, table, doubtful):
    """train_nets.py's measure on the engine's answers: with a reject class the
    share right and the two kinds of error; without (the general net) a
    question without a symbol is right when the confidence stays below 0.5."""
    truth = np.array([r[0] for r in rows], dtype=np.int64)
    answer = np.array([r[1] for r in rows], dtype=np.int64)
    sure = np.array([r[2] >= 0.5 for r in rows], dtype=bool)
    result = {'questions': int(len(rows)), 'doubtfulLeftOut': doubtful,
              'perLabel': {str(label): int((truth == label).sum()) for label in table + [NOTHING]
                           if (truth == label).any()}}
    if not len(rows):
        return result
    if REJECT in table:
        symbol = truth != REJECT
        result['exact'] = float((answer == truth).mean())
        result['symbolRejected'] = float((answer[symbol] == REJECT).mean()) if symbol.any() else 0.0
        result['nothingTakenForSymbol'] = float((answer[~symbol] != REJECT).mean()) if (~symbol).any() else 0.0
    else:
        symbol = truth != NOTHING
        result['exact'] = float(np.where(symbol, answer == truth, ~sure).mean())
        result['symbolsRight'] = float((answer[symbol] == truth[symbol]).mean()) if symbol.any() else 0.0
        result['nothingAccepted'] = float(sure[~symbol].mean()) if (~symbol).any() else 0.0
    return result


def questions_of_set(work, name):
    """The labelled questions of one page set, the doubtful ones counted per
    net, and the page count; the questions are recorded first when the set
    has no question files yet."""
    folder = os.path.join(work, name)
    out = os.path.join(work, 'questions', name)
    os.makedirs(out, exist_ok=True)
    names = sorted(n[:-5] for n in os.listdir(folder) if n.endswith('.json') and
                   os.path.exists(os.path.join(folder, n[:-5] + '.pgm')))
    files = sorted(os.path.join(out, n) for n in os.listdir(out) if n.startswith('questions-') and n.endswith('.txt'))
    # Questions recorded before the recorder was built again (with other
    # blobs) are recorded again.
    if files and min(os.path.getmtime(f) for f in files) < os.path.getmtime(RECORDER):
        for path in files + [f + '.crops' for f in files if os.path.exists(f + '.crops')]:
            os.remove(path)
        files = []
    with multiprocessing.Pool(JOBS) as pool:
        if not files:
            jobs = [(os.path.join(folder, n + '.pgm'), os.path.join(folder, n + '.json'), os.path.join(out, n + '.tif'))
                    for n in names]
            tifs = [t for t in pool.map(convert, jobs) if t]
            chunks = [tifs[i::JOBS] for i in range(JOBS) if tifs[i::JOBS]]
            recorded = pool.map(record, [(os.path.join(out, 'questions-%d.txt' % i), c) for i, c in enumerate(chunks)])
            files = [path for path, _ in recorded]
            failed = [page for _, pages in recorded for page in pages]
            # A page the job gave up on keeps the questions asked before.
            print(f'{name}: {len(tifs)} pages, {len(failed)} not recognised to the end', file=sys.stderr)
        questions = {}
        for path in files:
            questions.update(read_questions(path))
        jobs = [(os.path.join(folder, os.path.basename(tif)[:-4] + '.json'), asked) for tif, asked in questions.items()]
        results = pool.map(label_page, jobs)
    labelled, doubtful = [], {}
    for rows, counts in results:
        labelled += rows
        for net, count in counts.items():
            doubtful[net] = doubtful.get(net, 0) + count
    with open(os.path.join(out, 'labelled.txt'), 'w') as f:
        f.writelines('%s %d %d %.4f\n' % row[:4] for row in labelled)
    return labelled, doubtful, len(questions)


def write_crops(rows, path):
    """The labelled questions as crops in make_crops --boxes's form: net
    number, label and the bytes the net read."""
    with open(path, 'wb') as out:
        for net, label, _, _, crop in rows:
            out.write(np.array([NET_INDEX[net], label], dtype='<i4').tobytes() + crop)


def main():
    args = sys.argv[1:]
    manifest = '--manifest' in args
    if manifest:
        args.remove('--manifest')
    crops = None
    if '--crops' in args:
        at = args.index('--crops')
        crops = args[at + 1] if at + 1 < len(args) else None
        del args[at:at + 2]
    if not args or (crops is None and '--crops' in sys.argv):
        sys.exit('usage: real_questions.py WORK [SET ...] [--manifest] [--crops OUTPUT]')
    work = args[0]
    sets = args[1:] or list(TRAINED_SETS) + [UNSEEN_SET]
    labelled = {}
    for name in sets:
        if not os.path.isdir(os.path.join(work, name)):
            print(f'{name}: no pages, left out', file=sys.stderr)
            continue
        labelled[name] = questions_of_set(work, name)
    if crops:
        write_crops([row for s in labelled for row in labelled[s][0]], crops)
    groups = {'trainedFonts': [s for s in labelled if s != UNSEEN_SET],
              'unseenFont': [s for s in labelled if s == UNSEEN_SET]}
    results = {}
    for net, table in MUSIC_NETS:
        results[net] = {}
        for group, members in groups.items():
            rows = [row[1:] for s in members for row in labelled[s][0] if row[0] == net]
            result = measure(rows, table, sum(labelled[s][1].get(net, 0) for s in members))
            if len(members) > 1:
                result['perSet'] = {s: measure([row[1:] for row in labelled[s][0] if row[0] == net], table,
                                               0).get('exact') for s in members}
            results[net][group] = result

    def cell(r):
        return '%7.2f %% %7d' % (100 * r['exact'], r['questions']) if 'exact' in r else '%9s %7d' % ('-', 0)
    print('%-24s %18s %18s' % ('net', 'trained fonts', 'unseen font'))
    for net, _ in MUSIC_NETS:
        print('%-24s %18s %18s' % (net, cell(results[net]['trainedFonts']), cell(results[net]['unseenFont'])))
    if manifest:
        path = os.path.join(ROOT, 'Resources', 'nets', 'MANIFEST.json')
        with open(path) as f:
            entries = json.load(f)
        for net, result in results.items():
            # The figures of the blob a retraining replaced stay beside the new ones.
            earlier = entries[net].get('realQuestions')
            if earlier and earlier.get('blob') not in (None, entries[net]['sha256']):
                entries[net]['realQuestionsBefore'] = earlier
            entries[net]['realQuestions'] = dict(result, pages={s: labelled[s][2] for s in labelled},
                                                 blob=entries[net]['sha256'])
        with open(path, 'w') as f:
            json.dump(entries, f, indent=2)
            f.write('\n')


if __name__ == '__main__':
    main()

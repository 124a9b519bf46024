"""Two chemistries side by side (natural and 15N, light and SILAC heavy), used from four Python
threads at once: every batch gives what a serial run gives, bit for bit."""
import threading

import numpy as np

import ptxcommon as ptx

LETTERS = "ACDEFGHIKLMNPQRSTVWY"


def peptides(n, seed):
    rng = np.random.default_rng(seed)
    out = []
    for _ in range(n):
        k = int(rng.integers(6, 31))
        out.append("".join(LETTERS[i] for i in rng.integers(0, len(LETTERS), k - 1)) + "KR"[int(rng.integers(0, 2))])
    out[::97] = ["PEPM[Oxidation]K"] * len(out[::97])
    return out


def test_four_threads_on_two_chemistries_match_a_serial_run(chems):
    pairs = [(chems["plain"], chems["n15"]), (chems["plain"], chems["silac"])]
    seqs = peptides(20000, 7)
    serial = {}
    for a, b in pairs:
        for chem in (a, b):
            serial[id(chem)] = (chem.masses(seqs).tobytes(), chem.fragments_batch(seqs, charges=(1, 2)).tobytes())
    # The light and heavy masses differ: two chemistries, not one.
    assert serial[id(chems["plain"])][0] != serial[id(chems["n15"])][0]
    assert serial[id(chems["plain"])][0] != serial[id(chems["silac"])][0]

    barrier = threading.Barrier(4)
    failures = []

    def work(chem):
        barrier.wait()
        for _ in range(3):
            got = (chem.masses(seqs).tobytes(), chem.fragments_batch(seqs, charges=(1, 2)).tobytes())
            if got != serial[id(chem)]:
                failures.append(repr(chem))

    threads = [threading.Thread(target=work, args=(chem,)) for pair in pairs for chem in pair]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


def test_batches_release_the_gil(chems):
    # While one thread weighs a long batch, another runs Python code: it gets the interpreter
    # during the call, which it could not if the call held the GIL.
    chem = chems["plain"]
    seqs = peptides(400000, 11)
    ticks = []
    started = threading.Event()
    done = threading.Event()

    def ticker():
        started.set()
        while not done.is_set():
            ticks.append(1)

    t = threading.Thread(target=ticker)
    t.start()
    started.wait()
    before = len(ticks)
    chem.masses(seqs)
    during = len(ticks) - before
    done.set()
    t.join()
    assert during > 0


def test_chemistries_outlive_their_configuration_and_each_other():
    cfg = ptx.Configuration(ptx.default_params_dir() if False else __import__("conftest").PARAMS)
    light = ptx.Chemistry(cfg)
    heavy = ptx.Chemistry(cfg, fixed=["Label:13C(6)15N(2)"])
    del cfg
    assert heavy.mass("K") - light.mass("K") > 8.0
    del light
    assert heavy.mass("K") > 0

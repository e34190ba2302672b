#!/usr/bin/python3
"""Peer of the Dravik benchmark: writes the scorer model file and times the
same net in torch on the CPU.

    torch_peer.py <model.json> <threads> <size>...

Writes the model (four 3x3 convolutions with pooling, open image size, one
sigmoid score) to <model.json>, then prints one line per size:
    torch <size> <median milliseconds per prediction>
The weights come from one seeded generator, so both sides run the same net.
"""

import json
import pathlib
import sys
import time

import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "inference"))

from modelgen import simple  # noqa: E402,F401
from modelgen.graph import Graph, model_file  # noqa: E402
from modelgen.layers import Conv2D, Dense, GlobalPooling2D, Pooling2D  # noqa: E402


def scorer():
    rng = np.random.default_rng(7)
    g = Graph("scorer")
    x = g.input("image", (None, None, 1))
    convs = []
    depth = 1
    for i, filters in enumerate([8, 16, 32, 32]):
        conv = Conv2D("conv%d" % i, rng, depth, filters, 3, padding="same", activation="relu")
        convs.append(conv)
        x = g(conv, [x])
        if i < 3:
            x = g(Pooling2D("pool%d" % i, "max", 2), [x])
        depth = filters
    x = g(GlobalPooling2D("gap", "avg"), [x])
    dense = Dense("score", rng, depth, 1, activation="sigmoid")
    g.output(g(dense, [x]))
    return g, convs, dense


def torch_net(convs, dense):
    kernels = [torch.from_numpy(c.weights["kernel"].transpose(3, 2, 0, 1).copy()) for c in convs]
    biases = [torch.from_numpy(c.weights["bias"]) for c in convs]
    w = torch.from_numpy(dense.weights["kernel"])
    b = torch.from_numpy(dense.weights["bias"])

    def run(x):
        for i, (k, bias) in enumerate(zip(kernels, biases)):
            x = F.relu(F.conv2d(x, k, bias, padding=1))
            if i < 3:
                x = F.max_pool2d(x, 2)
        return torch.sigmoid(x.mean(dim=(2, 3)) @ w + b)
    return run


def median_ms(net, x):
    """Median milliseconds of net(x) over at least 3 s, after 3 warm-up calls."""
    for _ in range(3):
        net(x)
    times, start = [], time.perf_counter()
    while len(times) < 5 or time.perf_counter() - start < 3.0:
        began = time.perf_counter()
        net(x)
        times.append(time.perf_counter() - began)
    times.sort()
    return times[len(times) // 2] * 1000


def main():
    path, threads, sizes = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3:]]
    graph, convs, dense = scorer()
    model = model_file(graph, "keras2", 7)
    del model["tests"]
    pathlib.Path(path).write_text(json.dumps(model))
    torch.set_num_threads(threads)
    net = torch_net(convs, dense)
    with torch.no_grad():
        for size in sizes:
            print("torch %d %.4f" % (size, median_ms(net, torch.rand(1, 1, size, size))), flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Peer of the Dravik sequence benchmark: writes the two model files and
times the same nets in torch on the CPU.

    sequence_peer.py <folder> <threads>

Writes <folder>/lstm.json (two LSTM layers of 128 units over 200 steps of
32 features) and <folder>/conv1d.json (four Conv1D layers with pooling over
2160 samples of one channel), then prints one line per net:
    torch <net> <median milliseconds per prediction>
"""

import json
import pathlib
import sys

import numpy as np
import torch
import torch.nn.functional as F

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "inference"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "dravik"))

from modelgen.graph import Graph, model_file  # noqa: E402
from modelgen.layers import Dense  # noqa: E402
from modelgen.sequence import Conv1D, GlobalPooling1D, Pooling1D, Recurrent, torch_gates  # noqa: E402
from torch_peer import median_ms  # noqa: E402


def lstm_net():
    rng = np.random.default_rng(11)
    g = Graph("lstm")
    x = g.input("sequence", (200, 32))
    first = Recurrent("lstm1", rng, "LSTM", 32, 128, return_sequences=True)
    second = Recurrent("lstm2", rng, "LSTM", 128, 128)
    g.output(g(second, [g(first, [x])]))
    modules = []
    for layer in (first, second):
        module = torch.nn.LSTM(layer.weights["kernel"].shape[0], 128, batch_first=True)
        with torch.no_grad():
            order = [0, 1, 2, 3]
            module.weight_ih_l0.copy_(torch_gates(torch.from_numpy(layer.weights["kernel"]), 128, order).T)
            module.weight_hh_l0.copy_(torch_gates(torch.from_numpy(layer.weights["recurrent_kernel"]), 128, order).T)
            module.bias_ih_l0.copy_(torch.from_numpy(layer.weights["bias"]))
            module.bias_hh_l0.zero_()
        modules.append(module)

    def run(x):
        y, _ = modules[0](x)
        y, _ = modules[1](y)
        return y[:, -1]
    return g, run, torch.rand(1, 200, 32)


CONV_STACK = [(1, 16, 9, 4), (16, 32, 7, 4), (32, 32, 5, 3), (32, 64, 3, None)]


def conv1d_net():
    rng = np.random.default_rng(12)
    g = Graph("conv1d")
    x = g.input("signal", (2160, 1))
    convs = []
    for i, (cin, cout, k, pool) in enumerate(CONV_STACK):
        conv = Conv1D("conv%d" % i, rng, cin, cout, k, padding="same", activation="relu")
        convs.append(conv)
        x = g(conv, [x])
        if pool:
            x = g(Pooling1D("pool%d" % i, "max", pool), [x])
    dense = Dense("score", rng, 64, 1, activation="sigmoid")
    g.output(g(dense, [g(GlobalPooling1D("gap", "avg"), [x])]))
    kernels = [torch.from_numpy(c.weights["kernel"].transpose(2, 1, 0).copy()) for c in convs]
    biases = [torch.from_numpy(c.weights["bias"]) for c in convs]
    w, b = torch.from_numpy(dense.weights["kernel"]), torch.from_numpy(dense.weights["bias"])

    def run(x):
        for (_, _, k, pool), kernel, bias in zip(CONV_STACK, kernels, biases):
            x = F.relu(F.conv1d(x, kernel, bias, padding=k // 2))
            if pool:
                x = F.max_pool1d(x, pool)
        return torch.sigmoid(x.mean(dim=2) @ w + b)
    return g, run, torch.rand(1, 1, 2160)


def main():
    folder, threads = pathlib.Path(sys.argv[1]), int(sys.argv[2])
    torch.set_num_threads(threads)
    for name, build in (("lstm", lstm_net), ("conv1d", conv1d_net)):
        graph, net, x = build()
        model = model_file(graph, "keras2", 7)
        del model["tests"]
        (folder / (name + ".json")).write_text(json.dumps(model))
        with torch.no_grad():
            print("torch %s %.4f" % (name, median_ms(net, x)), flush=True)


if __name__ == "__main__":
    main()

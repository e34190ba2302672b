"""The table of sequence fixture models: 1-D layers, recurrent layers and
their wrappers, Embedding."""

from . import simple as s
from .graph import Graph
from .layers import Conv2D, Dense
from .sequence import (Bidirectional, Conv1D, Embedding, GlobalPooling1D, Pooling1D, Recurrent,
                       TimeDistributed)


def conv1d(rng):
    """Valid, same (even kernel) and causal windows, strides, dilation, 1-D pooling and resampling."""
    g = Graph("conv1d")
    x = g.input("signal", (21, 3))
    g.output(g(Conv1D("valid_s2", rng, 3, 4, 3, strides=2), [x]),
             g(Conv1D("same_even", rng, 3, 2, 4, padding="same", activation="relu"), [x]),
             g(Conv1D("same_s2", rng, 3, 2, 3, strides=2, padding="same", use_bias=False), [x]),
             g(Conv1D("causal_dilated", rng, 3, 3, 3, padding="causal", dilation=2, activation="tanh"), [x]),
             g(Conv1D("causal_s3", rng, 3, 2, 4, strides=3, padding="causal"), [x]),
             g(Pooling1D("max_valid", "max", 4), [x]),
             g(Pooling1D("max_same", "max", 3, 2, "same"), [x]),
             g(Pooling1D("avg_same", "avg", 4, 3, "same"), [x]),
             g(GlobalPooling1D("global_max", "max"), [x]),
             g(GlobalPooling1D("global_avg", "avg", keepdims=True), [x]),
             g(s.upsampling_1d("upsampling", 3), [x]),
             g(s.zero_padding_1d("padding", (2, 1)), [x]),
             g(s.cropping_1d("cropping", (1, 3)), [x]))
    return g


def conv1d_stack(rng):
    """A small signal classifier as the one-dimensional models are built."""
    g = Graph("conv1d_stack")
    x = g.input("signal", (96, 1))
    c1 = g(Conv1D("c1", rng, 1, 4, 8, padding="causal", activation="relu"), [x])
    p1 = g(Pooling1D("p1", "max", 6, padding="same"), [c1])
    c2 = g(Conv1D("c2", rng, 4, 3, 4, padding="same", activation="sigmoid"), [p1])
    p2 = g(Pooling1D("p2", "avg", 4), [c2])
    flat = g(s.flatten("flatten"), [p2])
    g.output(g(Dense("score", rng, 12, 2, activation="softmax"), [flat]))
    return g


def merge_permute(rng):
    """Subtract, Average, Maximum and Permute, with broadcasting."""
    g = Graph("merge_permute")
    a = g.input("a", (4, 5, 3))
    b = g.input("b", (4, 5, 3))
    c = g.input("c", (1, 1, 3))
    g.output(g(s.subtract("subtract"), [a, b]),
             g(s.average("average"), [a, b, c]),
             g(s.maximum("maximum"), [a, c, b]),
             g(s.permute("permute_3", (2, 3, 1)), [a]),
             g(s.permute("permute_2", (2, 1)), [g(s.reshape("rows", (20, 3)), [a])]))
    return g


def lstm(rng):
    """Sequences, states, the backward walk, other activations, no bias."""
    g = Graph("lstm")
    x = g.input("sequence", (7, 3))
    seq = g(Recurrent("seq", rng, "LSTM", 3, 4, return_sequences=True), [x])
    outs = g(Recurrent("states", rng, "LSTM", 4, 5, return_state=True), [seq])
    g.output(seq, *outs,
             g(Recurrent("backwards", rng, "LSTM", 3, 3, return_sequences=True, go_backwards=True), [x]),
             g(Recurrent("other_activations", rng, "LSTM", 3, 4, activation="relu",
                         recurrent_activation="hard_sigmoid", use_bias=False), [x]),
             g(Recurrent("softsign", rng, "LSTM", 3, 2, return_sequences=True, activation="softsign",
                         recurrent_activation="tanh"), [x]),
             g(Recurrent("started", rng, "LSTM", 3, 5, return_sequences=True), [x, outs[1], outs[2]]))
    return g


def gru(rng):
    """Both reset gate forms, states, the backward walk, other activations."""
    g = Graph("gru")
    x = g.input("sequence", (6, 3))
    after = g(Recurrent("after", rng, "GRU", 3, 4, return_sequences=True), [x])
    outs = g(Recurrent("before", rng, "GRU", 4, 3, return_state=True, reset_after=False), [after])
    g.output(after, *outs,
             g(Recurrent("backwards", rng, "GRU", 3, 3, return_sequences=True, go_backwards=True,
                         reset_after=False), [x]),
             g(Recurrent("other_activations", rng, "GRU", 3, 4, activation="elu",
                         recurrent_activation="hard_sigmoid"), [x]),
             g(Recurrent("no_bias", rng, "GRU", 3, 2, use_bias=False, reset_after=False), [x]),
             g(Recurrent("started", rng, "GRU", 3, 3, go_backwards=True, reset_after=False,
                         activation="softsign"), [x, outs[1]]))
    return g


def cudnn(rng):
    g = Graph("cudnn")
    x = g.input("sequence", (5, 3))
    g.output(g(Recurrent("cudnn_lstm", rng, "CuDNNLSTM", 3, 4, return_sequences=True), [x]),
             *g(Recurrent("cudnn_gru", rng, "CuDNNGRU", 3, 3, return_state=True, go_backwards=True), [x]))
    return g


def bidirectional(rng):
    """A bidirectional LSTM in each merge mode, and a GRU with its states."""
    g = Graph("bidirectional")
    x = g.input("sequence", (6, 3))
    outputs = []
    for mode in ["concat", "sum", "mul", "ave", None]:
        forward = Recurrent("forward_lstm", rng, "LSTM", 3, 4, return_sequences=True)
        backward = Recurrent("backward_lstm", rng, "LSTM", 3, 4, return_sequences=True, go_backwards=True)
        merged = g(Bidirectional("bi_" + str(mode).lower(), forward, backward, mode), [x])
        outputs.extend(merged if isinstance(merged, list) else [merged])
    forward = Recurrent("forward_gru", rng, "GRU", 3, 2, return_state=True)
    backward = Recurrent("backward_gru", rng, "GRU", 3, 2, return_state=True, go_backwards=True)
    outputs.extend(g(Bidirectional("bi_gru_states", forward, backward, "concat", store_backward=True), [x]))
    g.output(*outputs)
    return g


def time_distributed(rng):
    g = Graph("time_distributed")
    frames = g.input("frames", (3, 5, 4, 2))
    steps = g.input("steps", (4, 6))
    volumes = g.input("volumes", (2, 3, 2, 4, 3))
    g.output(g(TimeDistributed("td_conv", Conv2D("conv", rng, 2, 3, 3, padding="same", activation="relu")),
               [frames]),
             g(TimeDistributed("td_dense", Dense("dense", rng, 6, 3, activation="tanh")), [steps]),
             g(TimeDistributed("td_rank5", Dense("dense5", rng, 3, 2)), [volumes]),
             g(s.permute("permute_4", (3, 1, 4, 2)), [frames]))
    return g


def embedding(rng):
    g = Graph("embedding")
    words = g.input("words", (9,), indices=20)
    vectors = g(Embedding("embedding", rng, 20, 4), [words])
    g.output(vectors, g(Recurrent("reader", rng, "GRU", 4, 3), [vectors]))
    return g


def sequence_lengths(length):
    def build(rng):
        g = Graph("sequence_%d" % length)
        x = g.input("sequence", (length, 2))
        seq = g(Recurrent("lstm", rng, "LSTM", 2, 3, return_sequences=True), [x])
        g.output(g(Recurrent("gru", rng, "GRU", 3, 2, go_backwards=True), [seq]))
        return g
    return build


# (file stem, builder, dialect, options), as in fixtures.FIXTURES.
SEQUENCE_FIXTURES = [
    ("conv1d", conv1d, "keras2", {}),
    ("conv1d_k3", conv1d, "keras3", {}),
    ("conv1d_stack_legacy", conv1d_stack, "keras2", {"legacy": True}),
    ("merge_permute", merge_permute, "keras3", {}),
    ("lstm", lstm, "keras2", {}),
    ("lstm_legacy", lstm, "keras2", {"legacy": True}),
    ("gru", gru, "keras3", {}),
    ("cudnn", cudnn, "keras2", {}),
    ("bidirectional", bidirectional, "keras2", {}),
    ("time_distributed", time_distributed, "keras2", {}),
    ("embedding", embedding, "keras3", {}),
    ("sequence_1", sequence_lengths(1), "keras2", {}),
    ("sequence_1000", sequence_lengths(1000), "keras2", {}),
]

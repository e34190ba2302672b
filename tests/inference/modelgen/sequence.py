"""Sequence layers for the model-file fixtures: 1-D convolution and pooling,
recurrent layers and their wrappers, Embedding.

As in layers.py, weights are drawn in Keras layout; the stored arrays and the
float64 torch reference are derived from them on separate paths. Sequences
on the torch side are (batch 1, steps, features).
"""

import math

import numpy as np
import torch
import torch.nn.functional as F

from .layers import GlobalPooling, Layer, activate, same_pads


def pad_1d(x, k, s, d, padding, value=0.0):
    """Pads an NCW tensor as TensorFlow would for a 1-D window."""
    if padding == "valid":
        return x
    if padding == "causal":
        return F.pad(x, ((k - 1) * d, 0), value=value)
    return F.pad(x, same_pads(x.shape[2], k, s, d), value=value)


class Conv1D(Layer):
    class_name = "Conv1D"

    def __init__(self, name, rng, cin, filters, kernel, strides=1, padding="valid", dilation=1,
                 use_bias=True, activation="linear"):
        super().__init__(name, activation=activation)
        self.k, self.s, self.d, self.padding = kernel, strides, dilation, padding
        self.filters, self.use_bias = filters, use_bias
        self.draw(rng, "kernel", (kernel, cin, filters))
        if use_bias:
            self.draw(rng, "bias", (filters,))

    def config(self, dialect):
        return {**super().config(dialect), "filters": self.filters, "kernel_size": [self.k],
                "strides": [self.s], "padding": self.padding, "data_format": "channels_last",
                "dilation_rate": [self.d], "groups": 1, "activation": self.options["activation"],
                "use_bias": self.use_bias}

    def stored_weights(self):
        stored = {"weights": self.weights["kernel"].transpose(2, 0, 1)}
        if self.use_bias:
            stored["bias"] = self.weights["bias"]
        return stored

    def forward(self, inputs, dialect):
        x = pad_1d(inputs[0].transpose(1, 2), self.k, self.s, self.d, self.padding)
        bias = self.w("bias") if self.use_bias else None
        y = F.conv1d(x, self.w("kernel").permute(2, 1, 0), bias, stride=self.s, dilation=self.d)
        return [self.fused(y.transpose(1, 2), dialect)]


class Pooling1D(Layer):
    def __init__(self, name, kind, pool, strides=None, padding="valid"):
        super().__init__(name)
        self.kind, self.k, self.strides, self.padding = kind, pool, strides, padding
        self.s = strides if strides is not None else pool
        self.class_name = "MaxPooling1D" if kind == "max" else "AveragePooling1D"

    def config(self, dialect):
        return {**super().config(dialect), "pool_size": [self.k],
                "strides": [self.strides] if self.strides is not None else None,
                "padding": self.padding, "data_format": "channels_last"}

    def forward(self, inputs, dialect):
        x = inputs[0].transpose(1, 2)
        if self.kind == "max":
            y = F.max_pool1d(pad_1d(x, self.k, self.s, 1, self.padding, -math.inf), self.k, self.s)
        else:
            total = F.avg_pool1d(pad_1d(x, self.k, self.s, 1, self.padding), self.k, self.s)
            cells = F.avg_pool1d(pad_1d(torch.ones_like(x), self.k, self.s, 1, self.padding), self.k, self.s)
            y = total / cells
        return [y.transpose(1, 2)]


class GlobalPooling1D(GlobalPooling):
    def __init__(self, name, kind, keepdims=None):
        super().__init__(name, kind, keepdims, (1,), "1D")


class Embedding(Layer):
    class_name = "Embedding"

    def __init__(self, name, rng, input_dim, output_dim):
        super().__init__(name)
        self.input_dim, self.output_dim = input_dim, output_dim
        self.draw(rng, "embeddings", (input_dim, output_dim))

    def config(self, dialect):
        return {**super().config(dialect), "input_dim": self.input_dim, "output_dim": self.output_dim,
                "mask_zero": False}

    def stored_weights(self):
        return {"weights": self.weights["embeddings"]}

    def forward(self, inputs, dialect):
        return [F.embedding(inputs[0].long(), self.w("embeddings"))]


def torch_gates(w, units, order):
    """Keras gate blocks along the last axis, reordered for torch."""
    blocks = [w[..., i * units:(i + 1) * units] for i in range(w.shape[-1] // units)]
    return torch.cat([blocks[i] for i in order], dim=-1)


class Recurrent(Layer):
    """LSTM, GRU, CuDNNLSTM or CuDNNGRU with Keras's weight layout."""

    def __init__(self, name, rng, class_name, features, units, return_sequences=False, return_state=False,
                 go_backwards=False, activation="tanh", recurrent_activation="sigmoid", use_bias=True,
                 reset_after=True):
        super().__init__(name)
        self.class_name, self.units = class_name, units
        self.lstm = "LSTM" in class_name
        self.cudnn = class_name.startswith("CuDNN")
        self.return_sequences, self.return_state, self.go_backwards = return_sequences, return_state, go_backwards
        self.activation, self.recurrent_activation = activation, recurrent_activation
        self.use_bias = use_bias or self.cudnn
        self.reset_after = not self.lstm and (reset_after or self.cudnn)
        gates = 4 if self.lstm else 3
        self.draw(rng, "kernel", (features, gates * units))
        self.draw(rng, "recurrent_kernel", (units, gates * units))
        if self.use_bias:
            two = self.cudnn or self.reset_after
            self.draw(rng, "bias", (2 * gates * units,) if two else (gates * units,))
        self.output_count = 1 + (2 if self.lstm else 1) * return_state

    def config(self, dialect):
        c = {**super().config(dialect), "units": self.units, "return_sequences": self.return_sequences,
             "return_state": self.return_state, "go_backwards": self.go_backwards, "stateful": False}
        if not self.cudnn:
            c.update({"activation": self.activation, "recurrent_activation": self.recurrent_activation,
                      "use_bias": self.use_bias, "unroll": False, "dropout": 0.0, "recurrent_dropout": 0.0})
            c.update({"unit_forget_bias": True} if self.lstm else {"reset_after": self.reset_after})
        return c

    def stored_weights(self):
        stored = {"weights": self.weights["kernel"], "recurrent_weights": self.weights["recurrent_kernel"]}
        if self.use_bias:
            stored["bias"] = self.weights["bias"]
        return stored

    def bias_pair(self):
        """(input bias, recurrent bias) in Keras gate order."""
        width = self.weights["kernel"].shape[1]
        if not self.use_bias:
            zero = torch.zeros(width, dtype=torch.float64)
            return zero, zero
        bias = self.w("bias")
        if bias.shape[0] == width:
            return bias, torch.zeros(width, dtype=torch.float64)
        return bias[:width], bias[width:]

    def forward(self, inputs, dialect):
        x = inputs[0]
        if self.go_backwards:
            x = torch.flip(x, dims=[1])
        initial = inputs[1:]
        standard = self.activation == "tanh" and self.recurrent_activation == "sigmoid"
        if standard and (self.lstm or self.reset_after):
            seq, states = self.torch_module(x, initial)
        else:
            seq, states = self.by_steps(x, dialect, initial)
        out = seq if self.return_sequences else seq[:, -1]
        return [out, *states] if self.return_state else [out]

    def torch_module(self, x, initial):
        """torch's LSTM (gates i, f, g, o as Keras) or GRU (gates r, z, n)."""
        features, u = self.weights["kernel"].shape[0], self.units
        order = [0, 1, 2, 3] if self.lstm else [1, 0, 2]
        module = (torch.nn.LSTM if self.lstm else torch.nn.GRU)(features, u, batch_first=True).double()
        b_in, b_rec = self.bias_pair()
        with torch.no_grad():
            module.weight_ih_l0.copy_(torch_gates(self.w("kernel"), u, order).T)
            module.weight_hh_l0.copy_(torch_gates(self.w("recurrent_kernel"), u, order).T)
            module.bias_ih_l0.copy_(torch_gates(b_in, u, order))
            module.bias_hh_l0.copy_(torch_gates(b_rec, u, order))
            if initial:
                start = tuple(s.unsqueeze(0) for s in initial)
                seq, state = module(x, start if self.lstm else start[0])
            else:
                seq, state = module(x)
        if self.lstm:
            return seq, [state[0][0], state[1][0]]
        return seq, [state[0]]

    def by_steps(self, x, dialect, initial):
        """The Keras cell equations step by step, for any activations."""
        u = self.units
        act = lambda v: activate(self.activation, v, dialect)
        rec = lambda v: activate(self.recurrent_activation, v, dialect)
        kernel, recurrent = self.w("kernel"), self.w("recurrent_kernel")
        b_in, b_rec = self.bias_pair()
        h = torch.zeros(1, u, dtype=torch.float64)
        c = torch.zeros(1, u, dtype=torch.float64)
        if initial:
            h = initial[0]
            c = initial[1] if self.lstm else c
        outputs = []
        for t in range(x.shape[1]):
            z = x[:, t] @ kernel + b_in
            if self.lstm:
                z = z + h @ recurrent + b_rec
                i, f, g, o = rec(z[:, :u]), rec(z[:, u:2 * u]), act(z[:, 2 * u:3 * u]), rec(z[:, 3 * u:])
                c = f * c + i * g
                h = o * act(c)
            elif self.reset_after:
                r_all = h @ recurrent + b_rec
                zt, r = rec(z[:, :u] + r_all[:, :u]), rec(z[:, u:2 * u] + r_all[:, u:2 * u])
                h = zt * h + (1 - zt) * act(z[:, 2 * u:] + r * r_all[:, 2 * u:])
            else:
                zt = rec(z[:, :u] + h @ recurrent[:, :u])
                r = rec(z[:, u:2 * u] + h @ recurrent[:, u:2 * u])
                h = zt * h + (1 - zt) * act(z[:, 2 * u:] + (r * h) @ recurrent[:, 2 * u:])
            outputs.append(h)
        return torch.stack(outputs, dim=1), ([h, c] if self.lstm else [h])


class Bidirectional(Layer):
    class_name = "Bidirectional"

    def __init__(self, name, forward, backward, merge_mode="concat", store_backward=False):
        super().__init__(name)
        self.forward_layer, self.backward_layer = forward, backward
        self.merge_mode, self.store_backward = merge_mode, store_backward
        states = forward.output_count - 1
        self.output_count = (2 if merge_mode is None else 1) + 2 * states

    def config(self, dialect):
        c = {**super().config(dialect), "merge_mode": self.merge_mode,
             "layer": {"class_name": self.forward_layer.class_name, "config": self.forward_layer.config(dialect)}}
        if self.store_backward:
            c["backward_layer"] = {"class_name": self.backward_layer.class_name,
                                   "config": self.backward_layer.config(dialect)}
        return c

    def stored_weights(self):
        stored = {"forward_" + k: v for k, v in self.forward_layer.stored_weights().items()}
        stored.update({"backward_" + k: v for k, v in self.backward_layer.stored_weights().items()})
        return stored

    def forward(self, inputs, dialect):
        fw = self.forward_layer.forward(inputs, dialect)
        bw = self.backward_layer.forward(inputs, dialect)
        y, y_rev = fw[0], bw[0]
        if self.forward_layer.return_sequences:
            y_rev = torch.flip(y_rev, dims=[1])
        merged = {"concat": lambda: [torch.cat([y, y_rev], dim=-1)], "sum": lambda: [y + y_rev],
                  "mul": lambda: [y * y_rev], "ave": lambda: [(y + y_rev) / 2], None: lambda: [y, y_rev]}
        return merged[self.merge_mode]() + fw[1:] + bw[1:]


class TimeDistributed(Layer):
    class_name = "TimeDistributed"

    def __init__(self, name, inner):
        super().__init__(name)
        self.inner = inner

    def config(self, dialect):
        return {**super().config(dialect), "layer": {"class_name": self.inner.class_name,
                                                     "config": self.inner.config(dialect)}}

    def stored_weights(self):
        return self.inner.stored_weights()

    def forward(self, inputs, dialect):
        x = inputs[0]
        steps = [self.inner.forward([x[:, t]], dialect)[0] for t in range(x.shape[1])]
        return [torch.stack(steps, dim=1)]


def index_inputs(rng, shape, count):
    """Integer indices for an input that feeds an Embedding."""
    return rng.integers(0, count, size=shape).astype(np.float32)

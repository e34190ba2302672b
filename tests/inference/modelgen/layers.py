"""Layer descriptions for the model-file fixtures.

Each layer draws its weights in Keras layout, and derives from them, on two
separate paths, (a) the arrays as the model file stores them and (b) a
float64 torch computation that applies TensorFlow's rules explicitly.
Tensors on the torch side are channels-last with a leading batch of 1.
"""

import math

import numpy as np
import torch
import torch.nn.functional as F


def to_nchw(x):
    return x.permute(0, 3, 1, 2)


def to_nhwc(x):
    return x.permute(0, 2, 3, 1)


def pair(v):
    return tuple(v) if isinstance(v, (list, tuple)) else (v, v)


def same_pads(n, k, s, d=1):
    """TensorFlow's `same` padding: (before, after); the odd one goes after."""
    k_eff = (k - 1) * d + 1
    rest = s if n % s == 0 else n % s
    total = max(k_eff - rest, 0)
    return total // 2, total - total // 2


def pad_tf(x, kernel, strides, dilation, padding, value=0.0):
    """Pads an NCHW tensor as TensorFlow would for the window geometry."""
    if padding == "valid":
        return x
    top, bottom = same_pads(x.shape[2], kernel[0], strides[0], dilation[0])
    left, right = same_pads(x.shape[3], kernel[1], strides[1], dilation[1])
    return F.pad(x, (left, right, top, bottom), value=value)


ACTIVATIONS = {
    "linear": lambda x: x,
    "relu": torch.relu,
    "relu6": lambda x: torch.clamp(x, 0, 6),
    "sigmoid": torch.sigmoid,
    "tanh": torch.tanh,
    "softplus": F.softplus,
    "softsign": lambda x: x / (1 + x.abs()),
    "elu": F.elu,
    "selu": lambda x: 1.0507009873554805 * torch.where(x >= 0, x, 1.6732632423543772 * (torch.exp(x) - 1)),
    "swish": lambda x: x * torch.sigmoid(x),
    "silu": lambda x: x * torch.sigmoid(x),
    "exponential": torch.exp,
    "gelu": lambda x: 0.5 * x * (1 + torch.erf(x / math.sqrt(2))),
    "softmax": lambda x: torch.softmax(x, dim=-1),
}


def activate(name, x, dialect):
    if name == "hard_sigmoid":
        if dialect == "keras3":
            return torch.clamp(x / 6 + 0.5, 0, 1)
        return torch.clamp(0.2 * x + 0.5, 0, 1)
    return ACTIVATIONS[name](x)


class Layer:
    """One Keras layer: class name, config, Keras-layout weights, forward."""

    class_name = ""

    def __init__(self, name, **options):
        self.name = name
        self.options = options
        self.weights = {}  # Keras layout, float32

    def draw(self, rng, key, shape, scale=0.5):
        self.weights[key] = (rng.standard_normal(shape) * scale).astype(np.float32)

    def config(self, dialect):
        return {"name": self.name, "trainable": True, "dtype": "float32"}

    def stored_weights(self):
        """Weights as the model file stores them (name -> flat float32)."""
        return {}

    def w(self, key):
        return torch.from_numpy(self.weights[key].astype(np.float64))

    def forward(self, inputs, dialect):
        raise NotImplementedError

    def fused(self, x, dialect):
        return activate(self.options.get("activation", "linear"), x, dialect)


class Conv2D(Layer):
    class_name = "Conv2D"

    def __init__(self, name, rng, cin, filters, kernel, strides=1, padding="valid", dilation=1,
                 use_bias=True, activation="linear"):
        super().__init__(name, activation=activation)
        self.k, self.s, self.d = pair(kernel), pair(strides), pair(dilation)
        self.padding, self.filters, self.use_bias = padding, filters, use_bias
        self.draw(rng, "kernel", (*self.k, cin, filters))
        if use_bias:
            self.draw(rng, "bias", (filters,))

    def config(self, dialect):
        return {**super().config(dialect), "filters": self.filters, "kernel_size": list(self.k),
                "strides": list(self.s), "padding": self.padding, "data_format": "channels_last",
                "dilation_rate": list(self.d), "groups": 1, "activation": self.options["activation"],
                "use_bias": self.use_bias}

    def stored_weights(self):
        stored = {"weights": self.weights["kernel"].transpose(3, 0, 1, 2)}
        if self.use_bias:
            stored["bias"] = self.weights["bias"]
        return stored

    def forward(self, inputs, dialect):
        x = pad_tf(to_nchw(inputs[0]), self.k, self.s, self.d, self.padding)
        bias = self.w("bias") if self.use_bias else None
        y = F.conv2d(x, self.w("kernel").permute(3, 2, 0, 1), bias, stride=self.s, dilation=self.d)
        return [self.fused(to_nhwc(y), dialect)]


class DepthwiseConv2D(Conv2D):
    class_name = "DepthwiseConv2D"

    def __init__(self, name, rng, cin, kernel, strides=1, padding="valid", dilation=1, use_bias=True,
                 activation="linear"):
        Layer.__init__(self, name, activation=activation)
        self.k, self.s, self.d = pair(kernel), pair(strides), pair(dilation)
        self.padding, self.cin, self.use_bias, self.filters = padding, cin, use_bias, cin
        self.draw(rng, "depthwise_kernel", (*self.k, cin, 1))
        if use_bias:
            self.draw(rng, "bias", (cin,))

    def config(self, dialect):
        c = Conv2D.config(self, dialect)
        del c["filters"], c["groups"]
        c["depth_multiplier"] = 1
        return c

    def stored_weights(self):
        stored = {"slice_weights": self.weights["depthwise_kernel"].transpose(2, 0, 1, 3)}
        if self.use_bias:
            stored["bias"] = self.weights["bias"]
        return stored

    def depthwise(self, x):
        x = pad_tf(to_nchw(x), self.k, self.s, self.d, self.padding)
        w = self.w("depthwise_kernel").permute(2, 3, 0, 1)
        return F.conv2d(x, w, None, stride=self.s, dilation=self.d, groups=self.cin)

    def forward(self, inputs, dialect):
        y = self.depthwise(inputs[0])
        if self.use_bias:
            y = y + self.w("bias").view(1, -1, 1, 1)
        return [self.fused(to_nhwc(y), dialect)]


class SeparableConv2D(DepthwiseConv2D):
    class_name = "SeparableConv2D"

    def __init__(self, name, rng, cin, filters, kernel, strides=1, padding="valid", dilation=1,
                 activation="linear"):
        super().__init__(name, rng, cin, kernel, strides, padding, dilation, False, activation)
        self.filters, self.use_bias = filters, True
        self.draw(rng, "pointwise_kernel", (1, 1, cin, filters))
        self.draw(rng, "bias", (filters,))

    def config(self, dialect):
        return {**super().config(dialect), "filters": self.filters}

    def stored_weights(self):
        return {"slice_weights": self.weights["depthwise_kernel"].transpose(2, 0, 1, 3),
                "stack_weights": self.weights["pointwise_kernel"].transpose(3, 0, 1, 2),
                "bias": self.weights["bias"]}

    def forward(self, inputs, dialect):
        y = F.conv2d(self.depthwise(inputs[0]), self.w("pointwise_kernel").permute(3, 2, 0, 1), self.w("bias"))
        return [self.fused(to_nhwc(y), dialect)]


class Conv2DTranspose(Conv2D):
    class_name = "Conv2DTranspose"

    def __init__(self, name, rng, cin, filters, kernel, strides=1, padding="valid", activation="linear"):
        Layer.__init__(self, name, activation=activation)
        self.k, self.s, self.d = pair(kernel), pair(strides), (1, 1)
        self.padding, self.filters, self.use_bias = padding, filters, True
        self.draw(rng, "kernel", (*self.k, filters, cin))
        self.draw(rng, "bias", (filters,))

    def config(self, dialect):
        return {**super().config(dialect), "output_padding": None}

    def stored_weights(self):
        return {"weights": self.weights["kernel"].transpose(2, 0, 1, 3), "bias": self.weights["bias"]}

    def forward(self, inputs, dialect):
        x = to_nchw(inputs[0])
        y = F.conv_transpose2d(x, self.w("kernel").permute(3, 2, 0, 1), self.w("bias"), stride=self.s)
        if self.padding == "same":
            top = max(self.k[0] - self.s[0], 0) // 2
            left = max(self.k[1] - self.s[1], 0) // 2
            y = y[:, :, top:top + x.shape[2] * self.s[0], left:left + x.shape[3] * self.s[1]]
        return [self.fused(to_nhwc(y), dialect)]


class Dense(Layer):
    class_name = "Dense"

    def __init__(self, name, rng, nin, units, use_bias=True, activation="linear"):
        super().__init__(name, activation=activation)
        self.units, self.use_bias = units, use_bias
        self.draw(rng, "kernel", (nin, units))
        if use_bias:
            self.draw(rng, "bias", (units,))

    def config(self, dialect):
        return {**super().config(dialect), "units": self.units, "activation": self.options["activation"],
                "use_bias": self.use_bias}

    def stored_weights(self):
        stored = {"weights": self.weights["kernel"]}
        if self.use_bias:
            stored["bias"] = self.weights["bias"]
        return stored

    def forward(self, inputs, dialect):
        y = inputs[0] @ self.w("kernel")
        if self.use_bias:
            y = y + self.w("bias")
        return [self.fused(y, dialect)]


class Pooling2D(Layer):
    def __init__(self, name, kind, pool, strides=None, padding="valid"):
        super().__init__(name)
        self.kind, self.k, self.padding = kind, pair(pool), padding
        self.s = pair(strides) if strides is not None else self.k
        self.strides = strides
        self.class_name = "MaxPooling2D" if kind == "max" else "AveragePooling2D"

    def config(self, dialect):
        return {**super().config(dialect), "pool_size": list(self.k),
                "strides": list(self.s) if self.strides is not None else None,
                "padding": self.padding, "data_format": "channels_last"}

    def forward(self, inputs, dialect):
        x = to_nchw(inputs[0])
        if self.kind == "max":
            y = F.max_pool2d(pad_tf(x, self.k, self.s, (1, 1), self.padding, -math.inf), self.k, self.s)
        else:
            total = F.avg_pool2d(pad_tf(x, self.k, self.s, (1, 1), self.padding), self.k, self.s)
            cells = F.avg_pool2d(pad_tf(torch.ones_like(x), self.k, self.s, (1, 1), self.padding), self.k, self.s)
            y = total / cells
        return [to_nhwc(y)]


class GlobalPooling(Layer):
    """Global max or average pooling over the spatial axes of a channels-last
    input; `suffix` ("1D", "2D") completes the Keras class name."""

    def __init__(self, name, kind, keepdims, axes, suffix):
        super().__init__(name)
        self.kind, self.keepdims, self.axes = kind, keepdims, axes
        self.class_name = ("GlobalMaxPooling" if kind == "max" else "GlobalAveragePooling") + suffix

    def config(self, dialect):
        c = {**super().config(dialect), "data_format": "channels_last"}
        if self.keepdims is not None:
            c["keepdims"] = self.keepdims
        return c

    def forward(self, inputs, dialect):
        x = inputs[0]
        y = x.amax(dim=self.axes, keepdim=True) if self.kind == "max" else x.mean(dim=self.axes, keepdim=True)
        return [y if self.keepdims else y.reshape(1, -1)]


class GlobalPooling2D(GlobalPooling):
    def __init__(self, name, kind, keepdims=None):
        super().__init__(name, kind, keepdims, (1, 2), "2D")


class BatchNormalization(Layer):
    class_name = "BatchNormalization"

    def __init__(self, name, rng, size, axis=-1, center=True, scale=True, epsilon=0.001):
        super().__init__(name)
        self.axis, self.center, self.scale, self.epsilon = axis, center, scale, epsilon
        self.draw(rng, "moving_mean", (size,))
        self.weights["moving_variance"] = rng.uniform(0.5, 2.0, size).astype(np.float32)
        if center:
            self.draw(rng, "beta", (size,))
        if scale:
            self.draw(rng, "gamma", (size,))

    def config(self, dialect):
        axis = [self.axis] if dialect == "keras2" else self.axis
        return {**super().config(dialect), "axis": axis, "momentum": 0.99, "epsilon": self.epsilon,
                "center": self.center, "scale": self.scale}

    def stored_weights(self):
        return {k: v for k, v in self.weights.items()}

    def forward(self, inputs, dialect):
        x = inputs[0]
        shape = [1] * x.dim()
        shape[self.axis] = -1
        v = lambda key, fallback: self.w(key).view(shape) if key in self.weights else fallback
        y = (x - v("moving_mean", 0)) / torch.sqrt(v("moving_variance", 1) + self.epsilon)
        return [y * v("gamma", 1) + v("beta", 0)]


class Activation(Layer):
    class_name = "Activation"

    def __init__(self, name, activation):
        super().__init__(name, activation=activation)

    def config(self, dialect):
        return {**super().config(dialect), "activation": self.options["activation"]}

    def forward(self, inputs, dialect):
        return [self.fused(inputs[0], dialect)]


class Simple(Layer):
    """A layer without weights given by class name, config and a function."""

    def __init__(self, name, class_name, config, function):
        super().__init__(name)
        self.class_name, self.extra, self.function = class_name, config, function

    def config(self, dialect):
        extra = self.extra(dialect) if callable(self.extra) else self.extra
        return {**super().config(dialect), **extra}

    def forward(self, inputs, dialect):
        return [self.function(inputs)]


class PReLU(Layer):
    class_name = "PReLU"

    def __init__(self, name, rng, shape, shared_axes=None):
        super().__init__(name)
        self.shared_axes = shared_axes
        alpha_shape = [1 if shared_axes and (i + 1) in shared_axes else n for i, n in enumerate(shape)]
        self.draw(rng, "alpha", tuple(alpha_shape))

    def config(self, dialect):
        return {**super().config(dialect), "shared_axes": self.shared_axes}

    def stored_weights(self):
        return {"alpha": self.weights["alpha"]}

    def forward(self, inputs, dialect):
        x = inputs[0]
        return [torch.where(x > 0, x, self.w("alpha").unsqueeze(0) * x)]


class Normalization(Layer):
    class_name = "Normalization"

    def __init__(self, name, rng, size, invert=False):
        super().__init__(name)
        self.invert = invert
        self.draw(rng, "mean", (size,))
        self.weights["variance"] = rng.uniform(0.25, 4.0, size).astype(np.float32)

    def config(self, dialect):
        return {**super().config(dialect), "axis": [-1], "invert": self.invert}

    def stored_weights(self):
        return dict(self.weights)

    def forward(self, inputs, dialect):
        spread = torch.clamp(torch.sqrt(self.w("variance")), min=1e-7)
        x = inputs[0]
        return [self.w("mean") + x * spread if self.invert else (x - self.w("mean")) / spread]

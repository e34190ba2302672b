"""The table of fixture models. Each builder declares one small model."""

import inspect

import numpy as np

from . import simple as s
from .graph import Graph
from .sequence_fixtures import SEQUENCE_FIXTURES
from .layers import (Activation, BatchNormalization, Conv2D, Conv2DTranspose, Dense, DepthwiseConv2D,
                     GlobalPooling2D, Normalization, Pooling2D, PReLU, SeparableConv2D)


def conv_padding(rng):
    """`same` with even kernels on odd sizes, strides on odd sizes, dilation."""
    g = Graph("conv_padding")
    x = g.input("image", (7, 9, 2))
    g.output(g(Conv2D("even_same", rng, 2, 3, (2, 4), padding="same"), [x]),
             g(Conv2D("stride_same", rng, 2, 2, 3, strides=2, padding="same", activation="relu"), [x]),
             g(Conv2D("stride_valid", rng, 2, 2, (3, 2), strides=(2, 3), use_bias=False), [x]),
             g(Conv2D("dilated_same", rng, 2, 2, 3, dilation=2, padding="same"), [x]),
             g(Conv2D("dilated_valid", rng, 2, 1, 2, dilation=(2, 3)), [x]))
    return g


def pooling(rng):
    """Max and average windows, `valid` and `same`, with the border divisor."""
    g = Graph("pooling")
    x = g.input("image", (7, 6, 3))
    g.output(g(Pooling2D("max_valid", "max", 2), [x]),
             g(Pooling2D("max_same", "max", 3, 2, "same"), [x]),
             g(Pooling2D("avg_valid", "avg", (3, 2), (2, 1)), [x]),
             g(Pooling2D("avg_same", "avg", 3, 2, "same"), [x]),
             g(Pooling2D("avg_same_even", "avg", 2, 1, "same"), [x]),
             g(GlobalPooling2D("global_max", "max"), [x]),
             g(GlobalPooling2D("global_avg", "avg", keepdims=True), [x]))
    return g


def depthwise_separable(rng):
    g = Graph("depthwise_separable")
    x = g.input("image", (8, 7, 3))
    g.output(g(DepthwiseConv2D("depthwise", rng, 3, 3, strides=2, padding="same", activation="tanh"), [x]),
             g(DepthwiseConv2D("depthwise_dilated", rng, 3, 2, dilation=2, use_bias=False), [x]),
             g(SeparableConv2D("separable", rng, 3, 4, 3, padding="same", activation="relu"), [x]),
             g(SeparableConv2D("separable_strided", rng, 3, 2, (2, 3), strides=2), [x]))
    return g


def transposed(rng):
    g = Graph("transposed")
    x = g.input("image", (5, 4, 2))
    g.output(g(Conv2DTranspose("valid_s2", rng, 2, 3, 3, 2), [x]),
             g(Conv2DTranspose("same_s2", rng, 2, 2, 3, 2, "same"), [x]),
             g(Conv2DTranspose("same_k4_s2", rng, 2, 2, 4, 2, "same"), [x]),
             g(Conv2DTranspose("same_k2_s1", rng, 2, 2, 2, 1, "same"), [x]),
             g(Conv2DTranspose("same_k4_s3", rng, 2, 1, (4, 3), (3, 3), "same"), [x]))
    return g


def dense_shapes(rng):
    """Dense on a rank-3 input, Flatten order, Reshape with -1, BN variants."""
    g = Graph("dense_shapes")
    x = g.input("image", (3, 4, 2))
    per_pixel = g(Dense("per_pixel", rng, 2, 3, activation="sigmoid"), [x])
    flat = g(s.flatten("flatten"), [x])
    dense = g(Dense("dense", rng, 24, 5, use_bias=False), [flat])
    reshaped = g(s.reshape("reshape", (-1, 6)), [x])
    bn = g(BatchNormalization("bn", rng, 2), [x])
    bn_bare = g(BatchNormalization("bn_bare", rng, 2, center=False, scale=False), [x])
    bn_height = g(BatchNormalization("bn_height", rng, 3, axis=1), [x])
    g.output(per_pixel, dense, reshaped, bn, bn_bare, bn_height, g(s.dropout("dropout"), [dense]))
    return g


def merge(rng):
    """Concatenate on channels, a squeeze-and-excite block (broadcast)."""
    g = Graph("merge")
    a = g.input("a", (4, 5, 3))
    b = g.input("b", (4, 5, 2))
    joined = g(s.concatenate("concat"), [a, b])
    squeezed = g(GlobalPooling2D("squeeze", "avg", keepdims=True), [joined])
    excite = g(Dense("excite", rng, 5, 5, activation="sigmoid"), [squeezed])
    scaled = g(s.multiply("scale"), [joined, excite])
    g.output(g(s.add("residual"), [scaled, joined, excite]), g(s.concatenate("concat_width", 2), [a, a]))
    return g


def shared_and_nested(rng):
    """A layer called twice, and a nested model with two outputs used twice."""
    inner = Graph("block")
    t = inner.input("block_in", (6, 6, 2))
    conv = inner(Conv2D("conv", rng, 2, 2, 3, padding="same", activation="relu"), [t])
    inner.output(inner(Pooling2D("pool", "max", 2), [conv]), conv)

    g = Graph("shared_and_nested")
    x = g.input("left", (6, 6, 2))
    y = g.input("right", (6, 6, 2))
    shared = Conv2D("shared", rng, 2, 2, 1)
    sx, sy = g(shared, [x]), g(shared, [y])
    first = g(inner, [sx])
    second = g(inner, [sy])
    g.output(first[1], g(s.add("sum"), [first[0], second[0]]))
    return g


def activations(rng, dialect):
    names = ["relu", "relu6", "sigmoid", "tanh", "softplus", "softsign", "elu", "selu", "swish",
             "exponential", "gelu", "hard_sigmoid", "softmax", "linear"]
    if dialect == "keras3":
        names.append("silu")
    g = Graph("activations")
    x = g.input("values", (2, 3, 4))
    g.output(*[g(Activation("act_" + n, n), [x]) for n in names])
    return g


def activation_layers(rng, dialect):
    g = Graph("activation_layers")
    x = g.input("values", (3, 3, 4))
    g.output(g(s.relu("relu_capped", 0.8, 0.1, -0.2), [x]),
             g(s.relu("relu_slope", None, 0.3, 0.1), [x]),
             g(s.leaky_relu("leaky", 0.25), [x]),
             g(s.elu("elu", 0.7), [x]),
             g(PReLU("prelu", rng, (3, 3, 4), shared_axes=[1, 2]), [x]),
             g(PReLU("prelu_full", rng, (3, 3, 4)), [x]),
             g(s.softmax("softmax"), [x]),
             g(Dense("fused_hard_sigmoid", rng, 4, 2, activation="hard_sigmoid"), [x]))
    return g


def resampling(rng):
    g = Graph("resampling")
    x = g.input("image", (4, 5, 2))
    g.output(g(s.upsampling("nearest", (2, 3), "nearest"), [x]),
             g(s.upsampling("bilinear", (3, 2), "bilinear"), [x]),
             g(s.zero_padding("padding", ((1, 2), (0, 3))), [x]),
             g(s.cropping("cropping", ((1, 0), (2, 1))), [x]),
             g(s.rescaling("rescaling", 1 / 255, -0.5), [x]),
             g(Normalization("normalization", rng, 2), [x]),
             g(Normalization("denormalization", rng, 2, invert=True), [x]))
    return g


def open_scorer(rng):
    """An image scorer with open height and width, as the judge models are."""
    g = Graph("open_scorer")
    x = g.input("image", (None, None, 1))
    c1 = g(Conv2D("c1", rng, 1, 4, 3, padding="same", activation="relu"), [x])
    p1 = g(Pooling2D("p1", "max", 2), [c1])
    c2 = g(Conv2D("c2", rng, 4, 3, 3, padding="same", activation="relu"), [p1])
    score = g(GlobalPooling2D("gap", "avg"), [c2])
    g.output(g(Dense("score", rng, 3, 1, activation="sigmoid"), [score]))
    return g


def decoder(rng):
    """A latent-vector decoder: Dense, Reshape, transposed convolution."""
    g = Graph("decoder")
    z = g.input("latent", (4,))
    h = g(Dense("expand", rng, 4, 18, activation="relu"), [z])
    r = g(s.reshape("grid", (3, 3, 2)), [h])
    g.output(g(Conv2DTranspose("up", rng, 2, 1, 3, 2, "same", activation="sigmoid"), [r]))
    return g


def flat_classifier(rng):
    """Two Dense layers on a flat input of four numbers, ending in softmax:
    the model of the first converter generation's files."""
    g = Graph("flat_classifier")
    x = g.input("features", (4,))
    hidden = g(Dense("dense_1", rng, 4, 5, activation="relu"), [x])
    g.output(g(Dense("dense_2", rng, 5, 3, activation="softmax"), [hidden]))
    return g


def small_image_classifier(rng):
    """Flatten and Dense on a 2 x 3 x 2 image, whose stored values change
    order in the first generation's depth-first layout."""
    g = Graph("small_image_classifier")
    x = g.input("image", (2, 3, 2))
    flat = g(s.flatten("flatten_1"), [x])
    g.output(g(Dense("dense_1", rng, 12, 3, activation="sigmoid"), [flat]))
    return g


def fixed(layer, kernel, bias):
    """The layer with constant weights, for models whose outputs tests know."""
    layer.weights["kernel"][:] = kernel
    layer.weights["bias"][:] = bias
    return layer


def constant_score(rng):
    """A judge model that scores every 512 x 512 image 0.75."""
    g = Graph("constant_score")
    x = g.input("image", (512, 512, 1))
    pooled = g(GlobalPooling2D("gap", "avg"), [x])
    g.output(g(fixed(Dense("score", rng, 1, 1), 0.0, 0.75), [pooled]))
    return g


def outputs_of_depths(*depths):
    """An image model with one Dense output of each given depth."""
    def builder(rng):
        g = Graph("outputs_" + "_".join(map(str, depths)))
        flat = g(s.flatten("flat"), [g.input("image", (4, 4, 1))])
        g.output(*[g(Dense("out%d" % i, rng, 16, d), [flat]) for i, d in enumerate(depths)])
        return g
    return builder


def decoder_values(rng):
    """A decoder whose 1 x 3 image is always the values 0.5, -1 and 2."""
    g = Graph("decoder_values")
    z = g.input("latent", (2,))
    h = g(fixed(Dense("values", rng, 2, 3), 0.0, [0.5, -1.0, 2.0]), [z])
    g.output(g(s.reshape("row", (1, 3, 1)), [h]))
    return g


def keras_features(height, width, *depths):
    """A Keras feature model of one height x width grey image: the means of a
    4 x 4 grid of blocks, mapped linearly to one output of each given depth."""
    def builder(rng):
        g = Graph("keras_features")
        image = g.input("image", (height, width, 1))
        blocks = g(Pooling2D("blocks", "avg", (height // 4, width // 4)), [image])
        flat = g(s.flatten("flat"), [blocks])
        g.output(*[g(Dense("features%d" % i, rng, 16, d), [flat]) for i, d in enumerate(depths)])
        return g
    return builder


def judge(rng):
    """The judge model of the installation: a small convolutional scorer of
    512 x 512 grey images whose first (only) output is the score."""
    g = Graph("corvel")
    x = g.input("image", (512, 512, 1))
    c1 = g(Conv2D("c1", rng, 1, 4, 3, strides=4, padding="same", activation="relu"), [x])
    p1 = g(Pooling2D("p1", "max", 4), [c1])
    c2 = g(Conv2D("c2", rng, 4, 4, 3, padding="same", activation="relu"), [p1])
    pooled = g(GlobalPooling2D("gap", "avg"), [c2])
    g.output(g(Dense("score", rng, 4, 1, activation="sigmoid"), [pooled]))
    return g


# (file stem, builder, dialect, options); builders taking a dialect get it.
FIXTURES = [
    ("conv_padding", conv_padding, "keras2", {}),
    ("pooling", pooling, "keras2", {}),
    ("depthwise_separable", depthwise_separable, "keras3", {}),
    ("transposed", transposed, "keras2", {}),
    ("dense_shapes", dense_shapes, "keras2", {}),
    ("merge", merge, "keras3", {}),
    ("shared_and_nested", shared_and_nested, "keras2", {}),
    ("shared_and_nested_k3", shared_and_nested, "keras3", {}),
    ("activations", activations, "keras2", {}),
    ("activations_k3", activations, "keras3", {}),
    ("activation_layers", activation_layers, "keras2", {}),
    ("activation_layers_k3", activation_layers, "keras3", {}),
    ("resampling", resampling, "keras3", {}),
    ("open_scorer", open_scorer, "keras2", {}),
    ("open_scorer_legacy", open_scorer, "keras2", {"legacy": True}),
    ("decoder", decoder, "keras2", {"plain": True}),
    ("constant_score", constant_score, "keras2", {"tests": False}),
    ("outputs_4", outputs_of_depths(4), "keras2", {}),
    ("outputs_4_1", outputs_of_depths(4, 1), "keras2", {}),
    ("outputs_4_1_1", outputs_of_depths(4, 1, 1), "keras2", {}),
    ("decoder_values", decoder_values, "keras2", {}),
] + SEQUENCE_FIXTURES + [
    # Models of the learned extractors; a stored test case of a 512 x 512
    # input would be a megabyte of noise, so they have none.
    ("keras_side_%d" % side, keras_features(side, side, *depths), "keras2", {"tests": False})
    for side, depths in [(64, (3,)), (100, (3,)), (128, (5, 2)), (256, (3,)), (512, (4,))]
] + [("keras_128x256", keras_features(128, 256, 3), "keras2", {"tests": False})] + [
    # Files in the layout of the converter's first generation (2018).
    ("first_generation_dense", flat_classifier, "keras2", {"first": True}),
    ("first_generation_image", small_image_classifier, "keras2", {"first": True}),
]

# The judge model that the build installs; its stored test case would be a
# megabyte of noise, so it has none.
INSTALLED = [("corvel_fdeep", judge, "keras2", {"tests": False})]


def build(builder, dialect, seed):
    rng = np.random.default_rng(seed)
    if "dialect" in inspect.signature(builder).parameters:
        return builder(rng, dialect)
    return builder(rng)

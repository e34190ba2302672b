"""Layers without weights, each as a class name, its config and a torch function."""

import torch
import torch.nn.functional as F

from .layers import Simple, to_nchw, to_nhwc


def flatten(name):
    return Simple(name, "Flatten", {"data_format": "channels_last"}, lambda xs: xs[0].reshape(1, -1))


def reshape(name, target):
    return Simple(name, "Reshape", {"target_shape": list(target)}, lambda xs: xs[0].reshape(1, *target))


def dropout(name):
    return Simple(name, "Dropout", {"rate": 0.5}, lambda xs: xs[0])


def add(name):
    return Simple(name, "Add", {}, lambda xs: sum(xs[1:], xs[0]))


def multiply(name):
    def product(xs):
        y = xs[0]
        for x in xs[1:]:
            y = y * x
        return y
    return Simple(name, "Multiply", {}, product)


def concatenate(name, axis=-1):
    return Simple(name, "Concatenate", {"axis": axis}, lambda xs: torch.cat(xs, dim=axis))


def upsampling(name, size, interpolation):
    def up(xs):
        x = to_nchw(xs[0])
        if interpolation == "nearest":
            y = x.repeat_interleave(size[0], dim=2).repeat_interleave(size[1], dim=3)
        else:
            y = F.interpolate(x, scale_factor=size, mode="bilinear", align_corners=False)
        return to_nhwc(y)
    return Simple(name, "UpSampling2D", {"size": list(size), "data_format": "channels_last",
                                         "interpolation": interpolation}, up)


def zero_padding(name, pads):
    (top, bottom), (left, right) = pads
    return Simple(name, "ZeroPadding2D", {"padding": [list(p) for p in pads], "data_format": "channels_last"},
                  lambda xs: to_nhwc(F.pad(to_nchw(xs[0]), (left, right, top, bottom))))


def cropping(name, crops):
    (top, bottom), (left, right) = crops
    return Simple(name, "Cropping2D", {"cropping": [list(c) for c in crops], "data_format": "channels_last"},
                  lambda xs: xs[0][:, top:xs[0].shape[1] - bottom, left:xs[0].shape[2] - right, :])


def rescaling(name, scale, offset):
    return Simple(name, "Rescaling", {"scale": scale, "offset": offset}, lambda xs: xs[0] * scale + offset)


def relu(name, max_value=None, negative_slope=0.0, threshold=0.0):
    def f(xs):
        x = xs[0]
        top = float("inf") if max_value is None else max_value
        return torch.where(x >= top, torch.full_like(x, top),
                           torch.where(x >= threshold, x, negative_slope * (x - threshold)))
    return Simple(name, "ReLU", {"max_value": max_value, "negative_slope": negative_slope,
                                 "threshold": threshold}, f)


def leaky_relu(name, slope):
    key = lambda dialect: {"negative_slope" if dialect == "keras3" else "alpha": slope}
    return Simple(name, "LeakyReLU", key, lambda xs: torch.where(xs[0] > 0, xs[0], slope * xs[0]))


def elu(name, alpha):
    return Simple(name, "ELU", {"alpha": alpha},
                  lambda xs: torch.where(xs[0] >= 0, xs[0], alpha * (torch.exp(xs[0]) - 1)))


def softmax(name):
    return Simple(name, "Softmax", {"axis": -1}, lambda xs: torch.softmax(xs[0], dim=-1))


def subtract(name):
    return Simple(name, "Subtract", {}, lambda xs: xs[0] - xs[1])


def average(name):
    return Simple(name, "Average", {}, lambda xs: sum(xs[1:], xs[0]) / len(xs))


def maximum(name):
    def top(xs):
        y = xs[0]
        for x in xs[1:]:
            y = torch.maximum(y, x)
        return y
    return Simple(name, "Maximum", {}, top)


def permute(name, dims):
    return Simple(name, "Permute", {"dims": list(dims)}, lambda xs: xs[0].permute(0, *dims))


def upsampling_1d(name, size):
    return Simple(name, "UpSampling1D", {"size": size}, lambda xs: xs[0].repeat_interleave(size, dim=1))


def zero_padding_1d(name, pads):
    return Simple(name, "ZeroPadding1D", {"padding": list(pads)},
                  lambda xs: F.pad(xs[0].transpose(1, 2), tuple(pads)).transpose(1, 2))


def cropping_1d(name, crops):
    return Simple(name, "Cropping1D", {"cropping": list(crops)},
                  lambda xs: xs[0][:, crops[0]:xs[0].shape[1] - crops[1], :])

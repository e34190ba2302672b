"""Model graphs for the fixtures, and the writer of their model files.

A Graph records calls of layers on tensors, so one description yields the
Keras architecture (in the Keras 2 or Keras 3 dialect), the stored weights
and the float64 reference outputs.
"""

import base64

import numpy as np
import torch


class Ref:
    """Output `tensor` of call `node` of a layer (or nested graph)."""

    def __init__(self, layer, node, tensor):
        self.layer, self.node, self.tensor = layer, node, tensor


class Graph:
    class_name = "Functional"

    def __init__(self, name):
        self.name = name
        self.layers = []      # in order of first use
        self.calls = {}       # layer name -> list of (layer, input refs)
        self.inputs = []      # (name, shape with None for open sizes)
        self.outputs = []     # refs
        self.index_ranges = {}  # input name -> number of indices, for inputs feeding an Embedding

    def input(self, name, shape, indices=None):
        self.inputs.append((name, tuple(shape)))
        if indices:
            self.index_ranges[name] = indices
        return Ref(name, 0, 0)

    def __call__(self, layer, refs):
        if layer.name not in self.calls:
            self.layers.append(layer)
            self.calls[layer.name] = []
        self.calls[layer.name].append(refs)
        node = len(self.calls[layer.name]) - 1 + (1 if isinstance(layer, Graph) else 0)
        count = len(layer.outputs) if isinstance(layer, Graph) else getattr(layer, "output_count", 1)
        refs_out = [Ref(layer.name, node, t) for t in range(count)]
        return refs_out if isinstance(layer, Graph) or count > 1 else refs_out[0]

    def output(self, *refs):
        self.outputs.extend(refs)

    # -- reference computation -------------------------------------------

    def forward(self, inputs, dialect, shapes=None):
        """Runs the graph; records the shape of every ref in `shapes`."""
        shapes = {} if shapes is None else shapes
        values = {}
        for (name, _), x in zip(self.inputs, inputs):
            values[(name, 0)] = [x]
            shapes[(id(self), name, 0, 0)] = list(x.shape)
        for layer in self.layers:
            shift = 1 if isinstance(layer, Graph) else 0
            for i, refs in enumerate(self.calls[layer.name]):
                args = [values[(r.layer, r.node)][r.tensor] for r in refs]
                out = layer.forward(args, dialect, shapes) if shift else layer.forward(args, dialect)
                values[(layer.name, i + shift)] = out
                for t, y in enumerate(out):
                    shapes[(id(self), layer.name, i + shift, t)] = list(y.shape)
        return [values[(r.layer, r.node)][r.tensor] for r in self.outputs]

    # -- weights -----------------------------------------------------------

    def stored_weights(self, prefix=""):
        stored = {}
        for layer in self.layers:
            if isinstance(layer, Graph):
                stored.update(layer.stored_weights(prefix + layer.name + "_"))
            elif layer.stored_weights():
                stored[prefix + layer.name] = layer.stored_weights()
        return stored

    # -- architecture --------------------------------------------------------

    def config(self, dialect, shapes):
        layers = [self.input_entry(name, shape, dialect) for name, shape in self.inputs]
        for layer in self.layers:
            nodes = [self.node(refs, dialect, shapes) for refs in self.calls[layer.name]]
            if isinstance(layer, Graph):
                entry = {"class_name": "Functional" if dialect == "keras3" else "Model",
                         "name": layer.name, "config": layer.config(dialect, shapes)}
            else:
                entry = {"class_name": layer.class_name, "name": layer.name, "config": layer.config(dialect)}
            entry["inbound_nodes"] = nodes
            layers.append(entry)
        ins = [[name, 0, 0] for name, _ in self.inputs]
        outs = [[r.layer, r.node, r.tensor] for r in self.outputs]
        if dialect == "keras3":
            ins = ins[0] if len(ins) == 1 else ins
            outs = outs[0] if len(outs) == 1 else outs
        return {"name": self.name, "trainable": True, "layers": layers, "input_layers": ins, "output_layers": outs}

    @staticmethod
    def input_entry(name, shape, dialect):
        key = "batch_shape" if dialect == "keras3" else "batch_input_shape"
        return {"class_name": "InputLayer", "name": name,
                "config": {key: [None, *shape], "dtype": "float32", "sparse": False, "name": name},
                "inbound_nodes": []}

    def node(self, refs, dialect, shapes):
        if dialect == "keras2":
            return [[r.layer, r.node, r.tensor, {}] for r in refs]
        tensors = [{"class_name": "__keras_tensor__",
                    "config": {"shape": [None, *shapes[(id(self), r.layer, r.node, r.tensor)][1:]],
                               "dtype": "float32", "keras_history": [r.layer, r.node, r.tensor]}}
                   for r in refs]
        return {"args": [tensors] if len(tensors) > 1 else tensors, "kwargs": {}}


def encode(values, plain=False):
    flat = np.asarray(values, dtype="<f4").ravel()
    if plain:
        return [float(v) for v in flat]
    text = base64.b64encode(flat.tobytes()).decode("ascii")
    return [text[i:i + 1024] for i in range(0, len(text), 1024)]


def test_shape(shape, legacy):
    return [1, *shape] if legacy else list(shape)


# The window-offset flags as the first converter generation wrote them: the
# backend it probed shifted `same` convolutions. None applies to a model
# without convolutions.
FIRST_GENERATION_FLAGS = {
    "conv2d_valid_offset_depth_1": False, "conv2d_valid_offset_depth_2": False,
    "conv2d_same_offset_depth_1": True, "conv2d_same_offset_depth_2": True,
    "separable_conv2d_valid_offset_depth_1": False, "separable_conv2d_valid_offset_depth_2": False,
    "separable_conv2d_same_offset_depth_1": True, "separable_conv2d_same_offset_depth_2": False,
    "max_pooling_2d_valid_offset": False, "max_pooling_2d_same_offset": False,
    "average_pooling_2d_valid_offset": False, "average_pooling_2d_same_offset": False,
}


def depth_first(shape):
    """A shape of rank 1 to 3 as the first converter generation lists it:
    three numbers, [depth, height, width]."""
    height, width, depth = [1] * (3 - len(shape)) + list(shape)
    return [depth, height, width]


def depth_first_tensor(x):
    """A stored tensor of the first generation: values in C order over its
    [depth, height, width] listing, so depth changes slowest."""
    x3 = x.reshape([1] * (3 - x.ndim) + list(x.shape))
    return np.ascontiguousarray(np.moveaxis(x3, -1, 0)), depth_first(x.shape)


def first_generation(file):
    """The file in the layout of the converter's first generation (2018):
    every shape three numbers, depth first, no batch dimension in the test
    shapes, the window-offset flags and no weight hash."""
    file["input_shapes"] = [depth_first(s) for s in file["input_shapes"]]
    file["output_shapes"] = [depth_first(s) for s in file["output_shapes"]]
    del file["hash"]
    file.update(FIRST_GENERATION_FLAGS)
    return file


def model_file(graph, dialect, seed, legacy=False, plain=False, tests=True, first=False):
    """The model file of a graph as a dict, with one stored test case unless
    `tests` is false; `first` writes it in the first generation's layout."""
    rng = np.random.default_rng(seed)
    concrete = [tuple(32 if n is None else n for n in shape) for _, shape in graph.inputs]
    inputs32 = [rng.integers(0, graph.index_ranges[name], size=shape).astype(np.float32)
                if name in graph.index_ranges else rng.standard_normal(shape).astype(np.float32)
                for (name, _), shape in zip(graph.inputs, concrete)]
    shapes = {}
    outputs = graph.forward([torch.from_numpy(x.astype(np.float64)).unsqueeze(0) for x in inputs32],
                            dialect, shapes)
    outputs32 = [y.squeeze(0).numpy().astype(np.float32) for y in outputs]

    def shape_entry(shape):
        shape = list(shape)
        return [1] * (5 - len(shape)) + shape if legacy else shape

    out_shapes = [list(y.shape) for y in outputs32]
    open_outputs = [[None if any(n is None for _, s in graph.inputs) and i < len(s) - 1 else n
                     for i, n in enumerate(s)] for s in out_shapes]
    architecture = {"class_name": "Model" if dialect == "keras2" else "Functional",
                    "config": graph.config(dialect, shapes)}
    if dialect == "keras2":
        architecture.update({"keras_version": "2.2.4-tf", "backend": "tensorflow"})
    else:
        architecture.update({"module": "keras", "registered_name": "Functional",
                             "build_config": {}, "compile_config": None})
    def stored(x):
        if first:
            x, shape = depth_first_tensor(x)
        else:
            shape = test_shape(x.shape, legacy)
        return {"shape": shape, "values": encode(x, plain)}

    file = {
        "architecture": architecture,
        "image_data_format": "channels_last",
        "input_shapes": [shape_entry(s) for _, s in graph.inputs],
        "output_shapes": [shape_entry(s) for s in open_outputs],
        "tests": [{
            "inputs": [stored(x) for x in inputs32],
            "outputs": [stored(y) for y in outputs32],
        }],
        "trainable_params": {name: {k: encode(v, plain) for k, v in stored.items()}
                             for name, stored in graph.stored_weights().items()},
        "hash": "fixture",
    }
    if not tests:
        del file["tests"]
    if legacy:
        file.update({"conv2d_valid_offset_depth_1": False, "max_pooling_2d_same_offset": False})
    return first_generation(file) if first else file

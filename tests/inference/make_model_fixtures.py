#!/usr/bin/python3
"""Writes the model-file fixtures of the inference tests.

Run from anywhere with Debian's python3-torch and python3-numpy installed:
    /usr/bin/python3 tests/inference/make_model_fixtures.py
The files go to tests/fixtures/models/generated/, the installed judge model
to src/analysis/inference/models/; all are committed, so neither the build
nor the test suite needs torch or this script.
"""

import base64
import copy
import json
import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from modelgen.fixtures import FIXTURES, INSTALLED, build, decoder  # noqa: E402
from modelgen.graph import model_file  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "fixtures" / "models" / "generated"
INSTALLED_OUT = ROOT / "src" / "analysis" / "inference" / "models"


def write(name, content, folder=OUT):
    text = content if isinstance(content, str) else json.dumps(content, sort_keys=True, separators=(",", ":"))
    (folder / (name + ".json")).write_text(text)


def negatives(base):
    """Files that must fail to load (or load without a self-test)."""
    corrupted = copy.deepcopy(base)
    corrupted["tests"][0]["outputs"][0]["values"][0] += 0.5
    write("bad_expected_value", corrupted)

    unknown = copy.deepcopy(base)
    unknown["architecture"]["config"]["layers"][1]["class_name"] = "FancyLayer"
    write("bad_unknown_layer", unknown)

    text = json.dumps(base, sort_keys=True, separators=(",", ":"))
    write("bad_truncated", text[: len(text) // 2])

    wrong_format = copy.deepcopy(base)
    wrong_format["image_data_format"] = "channels_first"
    write("bad_data_format", wrong_format)

    untested = copy.deepcopy(base)
    del untested["tests"]
    write("no_tests", untested)

    # A NaN input makes NaN outputs, which must not pass as matching numbers.
    nan_input = copy.deepcopy(base)
    values = nan_input["tests"][0]["inputs"][0]["values"]
    raw = struct.pack("<%df" % len(values), float("nan"), *values[1:])
    nan_input["tests"][0]["inputs"][0]["values"] = [base64.b64encode(raw).decode("ascii")]
    write("bad_nan_output", nan_input)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for seed, (stem, builder, dialect, options) in enumerate(FIXTURES, start=1):
        write(stem, model_file(build(builder, dialect, seed), dialect, seed, **options))
    negatives(model_file(build(decoder, "keras2", 99), "keras2", 99, plain=True))
    INSTALLED_OUT.mkdir(parents=True, exist_ok=True)
    for seed, (stem, builder, dialect, options) in enumerate(INSTALLED, start=1000):
        write(stem, model_file(build(builder, dialect, seed), dialect, seed, **options), INSTALLED_OUT)


if __name__ == "__main__":
    main()

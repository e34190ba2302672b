#!/usr/bin/python3
"""The scikit-learn peer of the support-vector benchmark.

Arguments: the data file (float64 rows of features, then one float64 label
per row), rows, features, jobs. Times GridSearchCV of SVC over C = 2^-5..2^15
and gamma = 2^-15..2^3 in steps of 2^2 with 5 stratified folds on that many
jobs, then SVC.predict of one sample at a time and of all samples at once
with C = 1 and gamma = 1 / features. Prints four numbers: grid seconds,
seconds per one-sample predict call, seconds per sample of the batch call,
best cross-validated accuracy in percent.
"""
import sys
import time

import numpy as np
from sklearn.model_selection import GridSearchCV, StratifiedKFold
from sklearn.svm import SVC

path, rows, features, jobs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
raw = np.fromfile(path, dtype=np.float64)
X = raw[: rows * features].reshape(rows, features)
y = raw[rows * features:]

grid = {"C": [2.0 ** e for e in range(-5, 16, 2)], "gamma": [2.0 ** e for e in range(-15, 4, 2)]}
search = GridSearchCV(SVC(kernel="rbf", tol=1e-3, cache_size=100, shrinking=True), grid,
                      cv=StratifiedKFold(5, shuffle=True, random_state=1), n_jobs=jobs)
t = time.perf_counter()
search.fit(X, y)
grid_seconds = time.perf_counter() - t

model = SVC(kernel="rbf", C=1.0, gamma=1.0 / features, tol=1e-3, cache_size=100).fit(X, y)
t = time.perf_counter()
for i in range(rows):
    model.predict(X[i:i + 1])
single = (time.perf_counter() - t) / rows
t = time.perf_counter()
for _ in range(10):
    model.predict(X)
batch = (time.perf_counter() - t) / (10 * rows)
print(grid_seconds, single, batch, 100.0 * search.best_score_)

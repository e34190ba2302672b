#pragma once
// The working data and steps of PRAXIS (see principalaxis.h): the direction
// matrix, the last two points of the quadratic extrapolation, the function
// value and the counters. Internal to the process-wide PRAXIS object.

#include <Eigen/Dense>

#include "cameras/minimisers/principalaxis.h"

namespace zentrel {

class TPraxisSearch {
public:
    // x: the start at x[1..n], the result afterwards.
    double Minimise(const TPraxisFunction& objective, int n, TDoubleVector& x, double t0, double h0);

private:
    double Evaluate(const Eigen::VectorXd& point);
    // The objective at distance l along direction j, or on the space curve
    // through q0, x and q1 when j is negative.
    double Flin(int j, double l);
    void LineMin(int j, int nits, double& d2, double& x1, double& f1, bool fk);
    void Quad();
    void NewDirections();
    // The test after a pass: true when the search has ended.
    bool Converged(double lds, bool illc);
    // One pass of the inner loop; true when the search has ended.
    bool InnerPass(int k, bool& illc);

    const TPraxisFunction* FObjective = nullptr;
    int n = 0;
    Eigen::VectorXd x, d, q0, q1, z;
    Eigen::MatrixXd v;  // search directions, one per column
    double fx = 0, ldt = 0, dmin = 0, t = 0, t2 = 0, h = 0;
    double qa = 0, qb = 0, qc = 0, qd0 = 0, qd1 = 0, qf1 = 0;
    int nf = 0, nl = 0, kt = 0;
};

}  // namespace zentrel

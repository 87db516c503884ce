// The dense symmetric positive definite systems of the least squares: the
// Cholesky factor, solves with it and the inverse from it. Every inner sum
// runs along a row in memory, four terms at a time.
#pragma once

#include <vector>

// Whether the wider kernels of the products, the factor's inverse and the
// normal equations run: where the processor has 32 vector registers of 512
// bits (checked once). Tests turn them off to run the narrower ones too.
bool& WideKernels();

// A = L L^T in the lower triangle of a (row-major n x n; only the lower
// triangle is read); false when A is not positive definite.
bool CholeskyFactor(std::vector<double>& a, int n);
// Solves L L^T x = b in place with the factor from CholeskyFactor.
void CholeskySolve(const std::vector<double>& l, double* b, int n);
// A^-1 = L^-T L^-1 (whole, row-major n x n) from the factor L of A.
void InverseFromFactor(const std::vector<double>& l, int n, std::vector<double>& inverse);
// The two halves of that: T = L^-T (upper triangle, row-major n x n) from
// L, and A^-1 = T T^T from T.
void InverseOfFactor(const std::vector<double>& l, int n, std::vector<double>& t);
void ProductOfInverseFactor(const std::vector<double>& t, int n, std::vector<double>& inverse);
// The diagonal of A^-1 = T T^T from T: the rows' squares.
void DiagonalOfInverse(const std::vector<double>& t, int n, std::vector<double>& diagonal);

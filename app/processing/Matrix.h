#pragma once
// A small dense matrix of doubles, row-major, for the beam-to-instrument and
// instrument-to-earth transformations.

#include <memory>

class CMatrix {
public:
    // Zero-filled; a negative or zero size (or one too large to allocate)
    // gives a matrix with no elements.
    CMatrix(int rows = 0, int columns = 0);
    ~CMatrix();
    CMatrix(const CMatrix& other);
    // Reallocates when the sizes differ, then copies every element.
    CMatrix& operator=(const CMatrix& other);

    int GetRows() const { return m_nRows; }
    int GetColumns() const { return m_nColumns; }
    bool HasValues() const { return m_pValues != nullptr; }

    // Element (row, column); 0 outside the matrix.
    double At(int row, int column) const;
    void Set(int row, int column, double value);

    // The usual product when left's columns match right's rows, otherwise
    // a copy of the left operand.
    static CMatrix Multiply(const CMatrix& left, const CMatrix& right);

    // Copies rows x columns values in from a row-major array, allocating
    // first when the matrix has none; false when that allocation fails.
    bool SetValues(const double* values);
    // Copies the elements out row-major; false when the matrix has none.
    bool GetValues(double* values) const;

private:
    void Allocate(int rows, int columns);

    int m_nRows = 0;
    int m_nColumns = 0;
    std::unique_ptr<double[]> m_pValues;
};

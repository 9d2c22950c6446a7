/*
 * Stores a matrix as one zero-filled row-major array and multiplies, copies and fills it. Storage
 * comes from Allocate alone, and a matrix may keep its sizes while having no array, so the methods
 * test the pointer before they touch an element.
 */
#include "app/processing/Matrix.h"

#include <algorithm>
#include <new>

namespace {

// Far beyond any transformation; keeps rows x columns inside an int.
constexpr long long MATRIX_MAX_ELEMENTS = 1 << 20;

} // namespace

CMatrix::CMatrix(int rows, int columns)
{
    Allocate(rows, columns);
}

CMatrix::~CMatrix() = default;

CMatrix::CMatrix(const CMatrix& other)
{
    *this = other;
}

void CMatrix::Allocate(int rows, int columns)
{
    m_nRows = std::max(rows, 0);
    m_nColumns = std::max(columns, 0);
    m_pValues.reset();
    // The product is taken in long long, so 100000 x 100000 is refused by the limit instead of
    // overflowing an int. The sizes stay as asked even when no array follows.
    const long long n = static_cast<long long>(m_nRows) * m_nColumns;
    if (n == 0 || n > MATRIX_MAX_ELEMENTS)
        return;
    m_pValues.reset(new (std::nothrow) double[n]());
}

CMatrix& CMatrix::operator=(const CMatrix& other)
{
    if (this == &other)
        return *this;
    // The missing-array test matters after a failed allocation, where equal sizes do not mean
    // there is room to copy into.
    if (m_nRows != other.m_nRows || m_nColumns != other.m_nColumns || !m_pValues)
        Allocate(other.m_nRows, other.m_nColumns);
    if (m_pValues && other.m_pValues)
        std::copy_n(other.m_pValues.get(), m_nRows * m_nColumns, m_pValues.get());
    return *this;
}

double CMatrix::At(int row, int column) const
{
    if (!m_pValues || row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns)
        return 0.0;
    return m_pValues[row * m_nColumns + column];
}

void CMatrix::Set(int row, int column, double value)
{
    if (m_pValues && row >= 0 && row < m_nRows && column >= 0 && column < m_nColumns)
        m_pValues[row * m_nColumns + column] = value;
}

CMatrix CMatrix::Multiply(const CMatrix& left, const CMatrix& right)
{
    if (left.m_nColumns != right.m_nRows)
        return left;
    CMatrix product(left.m_nRows, right.m_nColumns);
    if (!product.m_pValues || !left.m_pValues || !right.m_pValues)
        return product;
    for (int i = 0; i < left.m_nRows; ++i)
        for (int j = 0; j < right.m_nColumns; ++j) {
            double sum = 0.0;
            // Element (row, column) sits at row * columns + column. A 4x4 by 4x1 product reads
            // right's values at k * 1 + 0 and comes out 4x1.
            for (int k = 0; k < left.m_nColumns; ++k)
                sum += left.m_pValues[i * left.m_nColumns + k] * right.m_pValues[k * right.m_nColumns + j];
            product.m_pValues[i * product.m_nColumns + j] = sum;
        }
    return product;
}

bool CMatrix::SetValues(const double* values)
{
    if (!m_pValues)
        Allocate(m_nRows, m_nColumns);
    if (!m_pValues)
        return false;
    std::copy_n(values, m_nRows * m_nColumns, m_pValues.get());
    return true;
}

bool CMatrix::GetValues(double* values) const
{
    if (!m_pValues)
        return false;
    std::copy_n(m_pValues.get(), m_nRows * m_nColumns, values);
    return true;
}

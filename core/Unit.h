#pragma once
// Display units of depths, distances and velocities: conversion factors,
// labels from the string table, and the nice scale steps (1-2-5 sequences)
// of chart axes and option pages, one row per unit.

#include "platform/Types.h"

#include <span>
#include <string>
#include <vector>

enum DepthUnit { DEPTH_UNIT_M = 0, DEPTH_UNIT_CM = 1, DEPTH_UNIT_FT = 2, DEPTH_UNIT_FATHOM = 3 };
enum DistanceUnit {
    DISTANCE_UNIT_KM = 0,
    DISTANCE_UNIT_M = 1,
    DISTANCE_UNIT_FT = 2,
    DISTANCE_UNIT_MI = 3,
    DISTANCE_UNIT_DEG = 4
};
enum VelocityUnit { VEL_UNIT_MM_S = 0, VEL_UNIT_M_S = 1, VEL_UNIT_KNOTS = 2, VEL_UNIT_FT_S = 3 };

using ScaleRow = std::vector<double>;

class CUnit {
public:
    virtual ~CUnit() = default;
    // An index outside the unit's table gives step 1, an empty label and
    // factor 1.
    virtual double GetDefaultScale(int unit) const = 0;
    virtual void GetLabel(std::string& label, int unit) const = 0;
    // Multiplies a value in unit `from` into unit `to`.
    virtual double GetFactor(int from, int to) const = 0;

    std::string GetLabel(int unit) const
    {
        std::string label;
        GetLabel(label, unit);
        return label;
    }

    // The first row value above x and not equal to it (relative 1e-6);
    // the row's largest when none. x itself for a row outside the table.
    double NextScaleUp(double x, int row) const;
    // The last row value below x and not equal to it; the row's first when
    // none. x itself for a row outside the table.
    double NextScaleDown(double x, int row) const;
    // The nearer of the steps around x, the smaller on a tie.
    double NearestScale(double x, int row) const;
    // First and largest value of a row (row 0 for a row outside the table).
    double GetRowMin(int row) const;
    double GetRowMax(int row) const;

protected:
    explicit CUnit(std::span<const ScaleRow> rows) : m_rows(rows) {}
    const ScaleRow* Row(int row) const;

private:
    std::span<const ScaleRow> m_rows;
};

class CUnitDepth : public CUnit {
public:
    CUnitDepth();
    using CUnit::GetLabel;
    double GetDefaultScale(int unit) const override;
    void GetLabel(std::string& label, int unit) const override;
    double GetFactor(int from, int to) const override;
};

class CUnitLatLon : public CUnit {
public:
    CUnitLatLon();
    using CUnit::GetLabel;
    double GetDefaultScale(int unit) const override;
    void GetLabel(std::string& label, int unit) const override;
    double GetFactor(int from, int to) const override { return GetDistanceFactor(from, to); }
    virtual double GetDistanceFactor(int from, int to) const;
};

class CUnitVel : public CUnit {
public:
    CUnitVel();
    using CUnit::GetLabel;
    double GetDefaultScale(int unit) const override;
    void GetLabel(std::string& label, int unit) const override;
    double GetFactor(int from, int to) const override;
    // The smallest scale offered: two steps below the default.
    virtual double GetMinScale(int unit) const;
};

// x rounded, half away from zero, to a multiple of step / 4.
double RoundToQuarterStep(double x, double step);
double QuarterStepBelow(double x, double step);
// Decimals to show for a step: -log10(step) to the nearer whole number, a
// tie going up; 0 for a step of 0 or less.
int DecimalsForStep(double step);
// Unit indices from option values: unknown values give metres and mm/s
// (the fathom is never chosen by the option).
int DepthUnitFromOption(int value);
int VelocityUnitFromOption(int value);

// Engine error numbers (the binding turns them into texts).
#pragma once

constexpr int zeNone = 0, zeInputFile = 1, zeOutputFile = 2, zeBondFile = 4, zeDataFile = 6, zeHistogramRange = 10,
              zeDataLines = 21, zeDataFirstLine = 22, zeNoBackgroundFile = 24, zeReadInput = 34, zeJobType = 45,
              zeScatterNotFound = 50, zeSpaceGroup = 51, zeNoReflections = 52, zePreferredOrientation = 53,
              zeAsymmetry = 54, zeAmorphousBackground = 60, zeInterpolatedBackground = 61, zeNoLeBailFile = 70,
              zeLeBailFile = 71, zePeakWidth = 80, zeTooManyParameters = 44, zeMemory = 100, zeInternal = 900,
              zeUnstable = 200;

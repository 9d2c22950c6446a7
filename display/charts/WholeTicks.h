#pragma once
// The section count of a chart axis shown with no decimals. Such an axis
// labels each tick with its value rounded, so sections shorter than one
// unit would repeat a label ("1 2 2 3 4" for four profiles); the range
// itself stays as the data give it.

// `sections`, except for a span of at least one unit and fewer units than
// `sections`: then one section per whole unit (four profiles, three
// sections). A span below one unit (a single profile) keeps `sections`.
// Every label then differs from its neighbours and lies within half a
// unit of its tick's value.
int SectionsForWholeLabels(double min, double max, int sections);

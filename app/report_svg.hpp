#pragma once
// The balance report's plots as inline SVG, for a page that needs no script to read: every
// plot with its title, both axes with ticks, their labels with units, and a legend. A plot
// with nothing to draw says so in its middle ("none in this run") and keeps its axes.
//
// The markup is well-formed XML (every element closed, every text escaped), so the page can
// be checked with an XML parser. Classes name the parts: `plot`, `axis x`, `axis y`,
// `legend`, `series` (with its `data-label`), `empty`.
#include <string>
#include <utility>
#include <vector>

namespace cafe::app::svg {

// Text with &, <, >, " and ' written as entities.
std::string Escape(const std::string& text);
// A colour for the n-th seed, distinct for the first ten and printable.
const char* SeedColour(int n);
// Round tick values from 0 to at least `max`, about `count` of them (whole numbers only when
// `whole`: counts of customers).
std::vector<double> Ticks(double max, int count, bool whole = false);

struct Series {
    std::string label;
    std::string colour;
    std::vector<std::pair<double, double>> points;  // x, y, in the axes' units
    bool dashed = false;
    bool steps = false;    // a staircase: each y holds until the next x
    bool markers = false;  // a dot on every point, with its value as a tooltip
};

struct Axes {
    std::string id;     // the svg element's id
    std::string title;  // above the plot
    std::string xLabel, yLabel;
    double xMax = 0, yMax = 0;  // at least this far; the data may stretch them
    bool wholeNumbers = false;  // the y values are counts
};

// Lines over shared axes, one per series, from 0 on both axes.
std::string LinePlot(const Axes& axes, const std::vector<Series>& series,
                     const std::string& emptyText);

// A time line: lanes (purchases, hires, ...) across, one row per seed in each lane; a mark is
// a dot at its time with a short label beside it and the whole story as a tooltip.
struct Mark {
    int row = 0;  // the seed's row
    double t = 0;
    std::string label;  // beside the dot
    std::string title;  // tooltip
};
struct Lane {
    std::string name;
    std::vector<Mark> marks;
};
struct Rows {
    std::vector<std::string> labels;  // one a seed ("seed 1")
    std::vector<std::string> colours;
};
std::string TimelinePlot(const Axes& axes, const Rows& rows, const std::vector<Lane>& lanes,
                         const std::string& emptyText);

}  // namespace cafe::app::svg

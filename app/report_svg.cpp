/*
 * Turns series of points, or lanes of marks, into one SVG string that grows by appending formatted
 * fragments. Both plots take the same path: stretch the axis limits to the data, round them up to
 * a tick, lay out the legend, then fix the frame's top and height, since a legend that wraps
 * pushes the plotting area down. Axes and data are written after that, because their coordinates
 * come from the finished Frame. Nothing is kept between calls. Labels and titles pass through
 * Escape, while colours are written as given and must already be valid attribute text.
 */
#include "app/report_svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace cafe::app::svg {

namespace {

// Lengths are viewBox units, so the page may scale the picture. The plotting area runs from x = 72
// to 720 - 24 = 696, which is 624 units wide.
constexpr double kWidth = 720;
constexpr double kLeft = 72, kRight = 24;
constexpr double kTitleHeight = 30;
constexpr double kLegendRow = 20;
constexpr double kPlotHeight = 260;
constexpr double kBottom = 52;  // tick labels and the x label

// Numbers as a reader wants them on an axis: no trailing zeros.
std::string Number(double v) {
    // Values within 1e-9 of a whole number print as that number, so rounding noise in a tick such
    // as 3.0000000001 does not show.
    if (std::fabs(v - std::round(v)) < 1e-9) return fmt::format("{}", std::llround(v));
    // Zeros go first and the point last: 2.50 becomes 2.5, and 1.999 becomes 2.00, then "2.", then
    // 2. The point also stops the loop, so the zero in 10.00 before it survives.
    std::string s = fmt::format("{:.2f}", v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Picks the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is not below `rough`: 17
// gives 20 and 23 gives 25.
double NiceStep(double rough) {
    // Written as a negation so that NaN is caught together with zero and negative values, none of
    // which has a usable logarithm.
    if (!(rough > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= rough) return m * power;
    // Covers rounding in log10 or pow that leaves 10 * power a hair below `rough`.
    return 10 * power;
}

// Coordinates to a tenth of a unit: finer is invisible and only makes the page longer.
double Tenth(double v) { return std::round(v * 10) / 10; }

// Maps data to picture coordinates. The limits must be above zero, as X and Y divide by them, and
// top and height must be set before anything is placed.
struct Frame {
    double top = 0, height = 0;  // of the plotting area
    double xMax = 1, yMax = 1;
    bool whole = false;  // the y values are counts: whole ticks
    // With xMax = 100, x = 25 lands at 72 + 624 * 0.25 = 228. Values outside the axis are pinned
    // to its ends.
    double X(double x) const {
        return Tenth(kLeft + (kWidth - kLeft - kRight) * std::clamp(x / xMax, 0.0, 1.0));
    }
    // SVG's y grows downwards, so the fraction is turned over: with top 58 and height 260, three
    // quarters of yMax lands at 58 + 65 = 123.
    double Y(double y) const {
        return Tenth(top + height * (1.0 - std::clamp(y / yMax, 0.0, 1.0)));
    }
    double bottom() const { return top + height; }
};

// About how wide a label is at the plots' 12 px font.
double TextWidth(const std::string& text) { return 6.6 * static_cast<double>(text.size()); }

// Leaves the svg element open; the plot functions append the closing tag. `height` is the whole
// picture's, so the frame has to be final by now.
std::string Open(const Axes& axes, double height) {
    return fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"plot\" id=\"{}\" viewBox=\"0 0 {} {}\" "
        "role=\"img\" aria-label=\"{}\">\n<text class=\"title\" x=\"{}\" y=\"20\">{}</text>\n",
        Escape(axes.id), kWidth, height, Escape(axes.title), kLeft, Escape(axes.title));
}

// A swatch and a label per entry, flowing in rows under the title.
struct LegendLayout {
    std::vector<std::pair<double, double>> at;  // each entry's swatch, left and baseline
    double height = kLegendRow;
};

// Kept apart from Legend because the picture's height, which Open writes first, depends on how
// many rows the entries need.
LegendLayout LayOutLegend(const std::vector<std::pair<std::string, std::string>>& entries) {
    LegendLayout layout;
    double x = kLeft;
    double y = kTitleHeight + 10;
    for (const auto& entry : entries) {
        // 28 is the 22-unit swatch plus a gap of 6, and 18 separates neighbours. The text width is
        // estimated from bytes, so a non-ASCII label reserves more room than its letters need.
        const double width = 28 + TextWidth(entry.first) + 18;
        // The x > kLeft test keeps an entry wider than a whole row on the current one, where
        // wrapping would just leave an empty row above it.
        if (x > kLeft && x + width > kWidth - kRight) {
            x = kLeft;
            y += kLegendRow;
        }
        layout.at.emplace_back(x, y);
        x += width;
    }
    // One row ends with y = 40 and gives 40 + 20 - 10 - 30 = 20; each further row adds 20. An
    // empty legend still takes one row.
    layout.height = y + kLegendRow - 10 - kTitleHeight;
    return layout;
}

// `layout` must come from LayOutLegend with the same entries, as its positions are read by index
// without a check. `dashed` may be shorter: entries past its end are solid.
std::string Legend(const std::vector<std::pair<std::string, std::string>>& entries,
                   const std::vector<bool>& dashed, const LegendLayout& layout) {
    std::string out = "<g class=\"legend\">\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto [x, y] = layout.at[i];
        out += fmt::format(
            "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"3\"{}/>"
            "<text x=\"{}\" y=\"{}\">{}</text>\n",
            x, y - 4, x + 22, y - 4, entries[i].second,
            i < dashed.size() && dashed[i] ? " stroke-dasharray=\"6 3\"" : "", x + 28, y,
            Escape(entries[i].first));
    }
    return out + "</g>\n";
}

std::string XAxis(const Frame& f, const std::string& label) {
    std::string out =
        fmt::format("<g class=\"axis x\">\n<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>\n",
                    kLeft, f.bottom(), kWidth - kRight, f.bottom());
    for (double t : Ticks(f.xMax, 8)) {
        // Ticks may run past the limit it is given. X would clamp such a tick to the right edge
        // and print a number there that is not the edge's value.
        if (t > f.xMax + 1e-9) break;
        out += fmt::format(
            "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/><text x=\"{0}\" y=\"{3}\" "
            "text-anchor=\"middle\">{4}</text>\n",
            f.X(t), f.bottom(), f.bottom() + 5, f.bottom() + 18, Number(t));
    }
    out +=
        fmt::format("<text class=\"x-label\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n",
                    (kLeft + kWidth - kRight) / 2, f.bottom() + 40, Escape(label));
    return out + "</g>\n";
}

std::string YAxis(const Frame& f, const std::string& label) {
    std::string out =
        fmt::format("<g class=\"axis y\">\n<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>\n",
                    kLeft, f.top, f.bottom());
    // Takes the same count and `whole` as LinePlot used to round yMax, so the last tick falls on
    // the top of the frame.
    for (double v : Ticks(f.yMax, 5, f.whole)) {
        if (v > f.yMax + 1e-9) break;
        out += fmt::format(
            "<line class=\"grid\" x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\"/><text x=\"{3}\" "
            "y=\"{4}\" text-anchor=\"end\">{5}</text>\n",
            kLeft, f.Y(v), kWidth - kRight, kLeft - 6, f.Y(v) + 4, Number(v));
    }
    // The label turns about its own anchor at (16, middle), so it stays centred on the axis after
    // the rotation.
    const double middle = f.top + f.height / 2;
    out += fmt::format(
        "<text class=\"y-label\" x=\"16\" y=\"{0}\" text-anchor=\"middle\" "
        "transform=\"rotate(-90 16 {0})\">{1}</text>\n",
        middle, Escape(label));
    return out + "</g>\n";
}

std::string EmptyNote(const Frame& f, const std::string& text) {
    return fmt::format("<text class=\"empty\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n",
                       (kLeft + kWidth - kRight) / 2, f.top + f.height / 2, Escape(text));
}

std::string SeriesMarkup(const Frame& f, const Series& s, const Axes& axes) {
    std::string points;
    double lastY = 0;
    bool first = true;
    for (const auto& [x, y] : s.points) {
        // A staircase needs an extra corner at the new x and the old y: (0,5), (10,8) draws
        // through (0,5), (10,5), (10,8). data-points below still counts the given points, not the
        // corners.
        if (s.steps && !first) points += fmt::format("{},{} ", f.X(x), f.Y(lastY));
        points += fmt::format("{},{} ", f.X(x), f.Y(y));
        lastY = y;
        first = false;
    }
    if (!points.empty()) points.pop_back();
    std::string out = fmt::format(
        "<g class=\"series\" data-label=\"{}\" data-points=\"{}\">\n<polyline points=\"{}\" "
        "fill=\"none\" stroke=\"{}\" stroke-width=\"2\"{}/>\n",
        Escape(s.label), s.points.size(), points, s.colour,
        s.dashed ? " stroke-dasharray=\"6 3\"" : "");
    if (s.markers)
        for (const auto& [x, y] : s.points)
            out += fmt::format(
                "<circle cx=\"{}\" cy=\"{}\" r=\"3\" fill=\"{}\"><title>{}: {} {}, {} "
                "{}</title></circle>\n",
                f.X(x), f.Y(y), s.colour, Escape(s.label), Number(x), Escape(axes.xLabel),
                Number(y), Escape(axes.yLabel));
    return out + "</g>\n";
}

}  // namespace

// One pass over the input, so the & of an entity just written is not escaped again. Both quotes
// are covered because results also go inside attributes. Bytes of multi-byte UTF-8 characters
// never equal these five and pass unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

const char* SeedColour(int n) {
    static constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                               "#ff7f0e", "#17becf", "#8c564b", "#e377c2",
                                               "#7f7f7f", "#bcbd22"};
    constexpr int kCount = static_cast<int>(sizeof(kColours) / sizeof(kColours[0]));
    // C++'s % keeps the sign of n, hence the second step: -1 gives -1 + 10 = 9, the last colour,
    // and 10 wraps to the first.
    return kColours[((n % kCount) + kCount) % kCount];
}

std::vector<double> Ticks(double max, int count, bool whole) {
    // NaN, zero and negative limits become 1, so the step and the division below are well defined.
    if (!(max > 0)) max = 1;
    double step = NiceStep(max / std::max(1, count));
    // Counts need whole steps: a step of 0.5 or less is raised to 1, and 2.5 rounds to 3.
    if (whole) step = std::max(1.0, std::round(step));
    // The small subtraction stops a quotient that rounding pushed just over a whole number from
    // adding a tick. For max 87 and count 8 the step is 20 and n is 5, so the ticks run from 0 to
    // 100.
    const auto n = static_cast<int>(std::ceil(max / step - 1e-9));
    std::vector<double> out;
    // Multiplying rather than adding up steps keeps rounding errors from piling up along the axis.
    for (int i = 0; i <= n; ++i) out.push_back(static_cast<double>(i) * step);
    return out;
}

std::string LinePlot(const Axes& axes, const std::vector<Series>& series,
                     const std::string& emptyText) {
    Frame f;
    f.xMax = axes.xMax;
    f.yMax = axes.yMax;
    bool any = false;
    for (const Series& s : series)
        for (const auto& [x, y] : s.points) {
            f.xMax = std::max(f.xMax, x);
            f.yMax = std::max(f.yMax, y);
            any = true;
        }
    // The axes end on a tick, so the top line reads as a value.
    f.whole = axes.wholeNumbers;
    // Data reaching 87 gets an axis to 100. The list starts with 0 and so is not empty, which
    // back() relies on.
    f.xMax = Ticks(f.xMax, 8).back();
    f.yMax = Ticks(f.yMax, 5, f.whole).back();
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<bool> dashed;
    for (const Series& s : series) {
        entries.emplace_back(s.label, s.colour);
        dashed.push_back(s.dashed);
    }
    const LegendLayout legend = LayOutLegend(entries);
    f.top = kTitleHeight + legend.height + 8;
    f.height = kPlotHeight;
    std::string out = Open(axes, f.bottom() + kBottom);
    out += Legend(entries, dashed, legend);
    // SVG paints in document order, so writing the axes first puts the grid lines beneath the
    // data.
    out += YAxis(f, axes.yLabel) + XAxis(f, axes.xLabel);
    for (const Series& s : series)
        if (!s.points.empty()) out += SeriesMarkup(f, s, axes);
    if (!any) out += EmptyNote(f, emptyText);
    return out + "</svg>\n";
}

std::string TimelinePlot(const Axes& axes, const Rows& rows, const std::vector<Lane>& lanes,
                         const std::string& emptyText) {
    constexpr double kRowHeight = 20;
    constexpr double kLaneGap = 6;
    constexpr double kLaneTitle = 16;  // the lane's name above its first row
    // At least one row, so that the row clamps below have a valid range and the per-row vectors
    // have an element.
    const std::size_t rowCount = std::max<std::size_t>(rows.labels.size(), 1);
    Frame f;
    f.xMax = axes.xMax;
    for (const Lane& lane : lanes)
        for (const Mark& m : lane.marks) f.xMax = std::max(f.xMax, m.t);
    f.xMax = Ticks(f.xMax, 8).back();
    f.yMax = 1;
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::size_t i = 0; i < rows.labels.size(); ++i)
        entries.emplace_back(rows.labels[i], i < rows.colours.size() ? rows.colours[i] : "#000");
    const LegendLayout legend = LayOutLegend(entries);
    f.top = kTitleHeight + legend.height + 8;
    // A lane with nothing in it is one row high, to say so.
    std::vector<double> laneTop, laneHeight;
    double y = f.top;
    for (const Lane& lane : lanes) {
        // With three seeds a lane with marks is 16 + 3 * 20 = 76 high and the next starts 6 lower;
        // an empty lane is 36 high.
        const std::size_t laneRows = lane.marks.empty() ? 1 : rowCount;
        laneTop.push_back(y);
        laneHeight.push_back(kLaneTitle + kRowHeight * static_cast<double>(laneRows));
        y += laneHeight.back() + kLaneGap;
    }
    // Without lanes the frame still gets one row's height, so the y axis has a length.
    f.height = std::max(y - f.top, kRowHeight);
    std::string out = Open(axes, f.bottom() + kBottom);
    out += Legend(entries, {}, legend);
    // The lanes stand in for a y axis: each is named inside, at its top left.
    out +=
        fmt::format("<g class=\"axis y\">\n<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\"/>\n",
                    kLeft, f.top, f.bottom());
    for (std::size_t l = 0; l < lanes.size(); ++l)
        out += fmt::format(
            "<line class=\"grid\" x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\"/><text "
            "class=\"lane\" x=\"{3}\" y=\"{4}\">{5}</text>\n",
            kLeft, laneTop[l] + laneHeight[l], kWidth - kRight, kLeft + 4, laneTop[l] + 12,
            Escape(lanes[l].name));
    const double middle = f.top + f.height / 2;
    out += fmt::format(
        "<text class=\"y-label\" x=\"16\" y=\"{0}\" text-anchor=\"middle\" "
        "transform=\"rotate(-90 16 {0})\">{1}</text>\n</g>\n",
        middle, Escape(axes.yLabel));
    out += XAxis(f, axes.xLabel);
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const Lane& lane = lanes[l];
        const double top = laneTop[l] + kLaneTitle;
        if (lane.marks.empty()) {
            out += fmt::format(
                "<text class=\"empty\" x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}: {}</text>\n",
                (kLeft + kWidth - kRight) / 2, top + kRowHeight / 2 + 4, Escape(lane.name),
                Escape(emptyText));
            continue;
        }
        out += fmt::format("<g class=\"series\" data-label=\"{}\" data-points=\"{}\">\n",
                           Escape(lane.name), lane.marks.size());
        // A label that would run into the next dot of its row, or the label before it, is left
        // to the tooltip (and the table of events under the plot): of a cluster of events the
        // last is named.
        std::vector<double> freeFrom(rowCount, 0);
        // The x of the next mark in the same row, found by walking backwards; 1440, twice the
        // width, means there is none. "Next" follows the vector's order, so the spacing relies on
        // a lane's marks being in order of time.
        std::vector<double> nextX(lane.marks.size(), kWidth * 2);
        std::vector<double> seen(rowCount, kWidth * 2);
        for (std::size_t i = lane.marks.size(); i-- > 0;) {
            const Mark& m = lane.marks[i];
            // A row out of range is drawn in the nearest row instead of indexing past the vectors.
            // The loop below must clamp the same way to find the same row.
            const auto r =
                static_cast<std::size_t>(std::clamp(m.row, 0, static_cast<int>(rowCount) - 1));
            nextX[i] = seen[r];
            seen[r] = f.X(m.t);
        }
        for (std::size_t i = 0; i < lane.marks.size(); ++i) {
            const Mark& m = lane.marks[i];
            const auto r =
                static_cast<std::size_t>(std::clamp(m.row, 0, static_cast<int>(rowCount) - 1));
            const double my = Tenth(top + kRowHeight * (static_cast<double>(r) + 0.5));
            const std::string colour = r < rows.colours.size() ? rows.colours[r] : "#000";
            out += fmt::format(
                "<circle cx=\"{}\" cy=\"{}\" r=\"4\" fill=\"{}\"><title>{}</title></circle>\n",
                f.X(m.t), my, colour, Escape(m.title));
            const double x = f.X(m.t) + 6;
            const double width = 5.6 * static_cast<double>(m.label.size());
            // For a dot at x = 200 with a ten-byte label, the text runs from 206 to 262. It is
            // written if the next dot of the row is at 266 or beyond, and the row is then free
            // from 268.
            if (x < freeFrom[r] || m.label.empty() || x + width > kWidth ||
                x + width > nextX[i] - 4)
                continue;
            freeFrom[r] = x + width + 6;
            out += fmt::format("<text class=\"mark\" x=\"{}\" y=\"{}\">{}</text>\n", x, my + 4,
                               Escape(m.label));
        }
        out += "</g>\n";
    }
    return out + "</svg>\n";
}

}  // namespace cafe::app::svg

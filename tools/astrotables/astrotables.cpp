// Turns the coefficient files of data/astro into C++ tables for the astro
// library. Every count is checked against the argument lists, so a damaged
// file stops the build instead of giving a table the series would read past.
//
//   astrotables <data folder> <output .cpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Tokens {
    std::string file;
    std::vector<std::string> items;
    size_t pos = 0;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file + ": " + what);
    }
    const std::string& next() {
        if (pos >= items.size()) fail("ends early");
        return items[pos++];
    }
    long integer(long lo, long hi) {
        const std::string& t = next();
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(t.c_str(), &end, 10);
        if (errno || *end || end == t.c_str() || v < lo || v > hi) fail("bad integer '" + t + "'");
        return v;
    }
    // A real is copied as written, once it is known to be one.
    std::string real() {
        const std::string& t = next();
        char* end = nullptr;
        errno = 0;
        std::strtod(t.c_str(), &end);
        if (errno || *end || end == t.c_str()) fail("bad number '" + t + "'");
        return t;
    }
    void done() const {
        if (pos != items.size()) fail("numbers left after the last table");
    }
};

Tokens readTokens(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot open");
    Tokens t;
    t.file = path;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        std::istringstream words(line);
        std::string w;
        while (words >> w) t.items.push_back(w);
    }
    return t;
}

std::string join(const std::vector<std::string>& v, size_t perLine) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) {
        s += (i % perLine == 0) ? "\n    " : " ";
        s += v[i];
        s += ",";
    }
    return s + "\n";
}

// Multiples held per argument by the sine and cosine tables.
constexpr long MaxMultiple = 29;

// One PLAN404 set: arrays names its coefficient arrays in file order, each
// one of "Lon", "Lat", "Rad".
void emitSeries(std::ostream& out, const std::string& dir, const std::string& file,
                const std::string& name, size_t argCount, const std::vector<std::string>& arrays,
                bool hasDistance) {
    Tokens t = readTokens(dir + "/" + file);
    if (static_cast<size_t>(t.integer(0, 255)) != argCount) t.fail("wrong argument count");
    std::vector<long> limits;
    std::vector<std::string> limitText;
    for (size_t i = 0; i < argCount; ++i) {
        limits.push_back(t.integer(0, MaxMultiple));
        limitText.push_back(std::to_string(limits.back()));
    }

    long byteCount = t.integer(1, 1000000);
    std::vector<long> bytes;
    for (long i = 0; i < byteCount; ++i) bytes.push_back(t.integer(-128, 127));
    // Walk the list as the series do and count the values each array needs.
    size_t need = 0, k = 0;
    auto take = [&]() -> long {
        if (k >= bytes.size()) t.fail("argument list has no closing -1");
        return bytes[k++];
    };
    for (;;) {
        long np = take();
        if (np == -1) break;
        if (np < 0) t.fail("bad term count in the argument list");
        for (long p = 0; p < np; ++p) {
            long j = take(), m = take();
            if (j == 0) continue;
            if (m < 1 || static_cast<size_t>(m) > argCount) t.fail("argument number out of range");
            if (std::labs(j) > limits[m - 1]) t.fail("multiple above its harmonic limit");
        }
        long nt = take();
        if (nt < 0) t.fail("negative degree");
        need += (np == 0 ? 1 : 2) * static_cast<size_t>(nt + 1);
    }
    if (k != bytes.size()) t.fail("bytes after the closing -1");

    if (static_cast<size_t>(t.integer(0, 100)) != arrays.size()) t.fail("wrong array count");
    if (static_cast<size_t>(t.integer(0, 1000000)) != need)
        t.fail("values per array do not match the argument list");

    out << "static const uint8_t " << name << "Harm[" << argCount << "] = {" << join(limitText, 20)
        << "};\n";
    std::vector<std::string> byteText;
    for (long b : bytes) byteText.push_back(std::to_string(b));
    out << "static const int8_t " << name << "Args[" << bytes.size() << "] = {"
        << join(byteText, 24) << "};\n";
    for (const std::string& a : arrays) {
        std::vector<std::string> values;
        for (size_t i = 0; i < need; ++i) values.push_back(t.real());
        out << "static const double " << name << a << "[" << need << "] = {" << join(values, 6)
            << "};\n";
    }
    std::string distance = t.real();
    if (!hasDistance) distance = "0.0";
    t.done();

    auto member = [&](const char* a) {
        for (const std::string& x : arrays)
            if (x == a) return name + a;
        return std::string("nullptr");
    };
    out << "extern const TSeriesTable " << name << "Series = {" << name << "Harm, " << name
        << "Args, " << member("Lon") << ", " << member("Lat") << ", " << member("Rad") << ", "
        << distance << "};\n\n";
}

void emitVsop(std::ostream& out, const std::string& dir, const std::string& file) {
    Tokens t = readTokens(dir + "/" + file);
    const char* var = "LBR";
    std::string list;
    for (int v = 1; v <= 3; ++v) {
        for (int p = 0; p <= 5; ++p) {
            if (t.integer(1, 3) != v || t.integer(0, 5) != p) t.fail("series out of order");
            long n = t.integer(1, 100000);
            std::vector<std::string> values;
            for (long i = 0; i < 3 * n; ++i) values.push_back(t.real());
            std::string name = std::string("Earth") + var[v - 1] + std::to_string(p);
            out << "static const double " << name << "[" << 3 * n << "] = {" << join(values, 3)
                << "};\n";
            list += "    {" + std::to_string(n) + ", " + name + "},\n";
        }
    }
    t.done();
    out << "extern const TVsopSeries EarthVsop[18] = {\n" << list << "};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: astrotables <data folder> <output.cpp>\n");
        return 2;
    }
    try {
        const std::string dir = argv[1];
        std::ostringstream out;
        out << "// Generated by tools/astrotables from data/astro; do not edit.\n"
               "#include \"plarl14.h\"\n\n";
        const std::vector<std::string> lbr = {"Lon", "Lat", "Rad"};
        const char* planets[][2] = {{"mercury", "Mercury"}, {"venus", "Venus"},
                                    {"mars", "Mars"},       {"jupiter", "Jupiter"},
                                    {"saturn", "Saturn"},   {"uranus", "Uranus"},
                                    {"neptune", "Neptune"}, {"pluto", "Pluto"}};
        for (auto& p : planets)
            emitSeries(out, dir, std::string("plan404_") + p[0] + ".txt", p[1], 9, lbr, true);
        emitSeries(out, dir, "plan404_moon_lr.txt", "MoonLon", 14, {"Lon", "Rad"}, true);
        emitSeries(out, dir, "plan404_moon_lat.txt", "MoonLat", 14, {"Lat"}, false);
        emitVsop(out, dir, "vsop87b_earth.txt");

        std::ofstream file(argv[2], std::ios::trunc);
        file << out.str();
        if (!file.flush()) throw std::runtime_error(std::string(argv[2]) + ": cannot write");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "astrotables: %s\n", e.what());
        return 1;
    }
    return 0;
}

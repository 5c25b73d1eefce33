// shwc: compiles a readable description of an astronomy programme (UTF-8
// text) into a ".shw" file for the player.
//
//   shwc [--double-byte-only] INPUT OUTPUT
//
// The description is one statement per line: a keyword, then its arguments
// separated by blanks. Lines that are empty or start with "#" are skipped.
// Angles are degrees; the file holds radians. Texts are converted to CP936
// and may hold at most 255 bytes; with --double-byte-only every text must be
// made of double-byte characters alone (the story panel cuts lines by bytes).
//
// Header, before the first step:
//   format F | R              order of the blocks in the file (default F)
//   title TEXT
//   intro TEXT                one header line; at most 10
//
// Steps. A step starts with the sky of the step before it (date, time,
// place, city, view, display flags, star limit, tracking); everything else
// starts empty, and ticks at 150 (five seconds).
//   step CAPTION              begins a step; the caption may be empty
//   text TEXT                 one story line; at most 50
//   date YYYY-MM-DD           local date
//   time HH:MM                local time
//   place LON LAT             observer, east and north positive; no city
//   city N LON LAT [ZONE]     city number N of the city list, at its place;
//                             ZONE, the city's time zone in whole hours east
//                             (the player reads the step's clock time in it),
//                             is needed by aim
//   view AZ ALT               view centre; azimuth from south toward east
//   aim ID                    view centre on object ID (a body, a
//                             constellation, a deep-sky object) as it stands
//                             at the step's date, time and city; this step
//                             only
//   display FLAG...           the display flags in force, replacing the
//                             previous ones: ConstName AlphaBetName StarName
//                             SunName MessierName OfficeName Net Ecliptic
//                             MilkWay Const Office Ground, or 0x... numbers;
//                             "none" for no flag
//   starlimit MAG             faintest magnitude drawn
//   ticks N                   frame ticks (33 ms) before the transitions
//   transitions KIND...       time view place, or none: move toward the next
//                             step
//   timestep UNIT AMOUNT      minutes | days | years, signed amount per tick
//   track ID | off            keep the view on object ID
//   select ID PART... | none  selected constellation or asterism and which of
//                             its parts are shown: name lines starnames
//                             bayer boundary
//   highlight ID PART...      shows parts of constellation ID (1..100) or
//                             asterism ID (201..600)
//   mark STAR [circle] [name] [text TEXT]
//   line STAR STAR #RRGGBB
//   label STAR... : TEXT      text at the mean position of up to 20 stars
//   apply PART...             what applying the step puts in force: view
//                             display overlay text (default: view display
//                             overlay, and text when the step has any)
#include "RunTime.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitLecture.h"
#include "UnitStar.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kStarCount = CatalogueStarCount;
constexpr int32_t kDefaultTicks = 150;
constexpr double kDegree = std::numbers::pi / 180;

struct CompileError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) {
    throw CompileError{message};
}

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> words;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

int32_t Int(const std::string& s) {
    try {
        return rtl::StrToInt(s);
    } catch (const EConvertError&) {
        Fail("not a whole number: " + s);
    }
}

double Real(const std::string& s) {
    try {
        return rtl::StrToFloat(s);
    } catch (const EConvertError&) {
        Fail("not a number: " + s);
    }
}

int32_t Star(const std::string& s) {
    int32_t n = Int(s);
    if (n < 1 || n > kStarCount)
        Fail("star " + s + " is not in the catalogue (1.." + std::to_string(kStarCount) + ")");
    return n;
}

class Compiler {
public:
    explicit Compiler(bool doubleByteOnly) : doubleByteOnly_(doubleByteOnly) {}

    void Line(std::string_view line) {
        std::string_view trimmed = rtl::Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') return;
        size_t blank = trimmed.find_first_of(" \t");
        std::string keyword(trimmed.substr(0, blank));
        std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : rtl::Trim(trimmed.substr(blank));
        std::vector<std::string> args = Words(rest);

        if (keyword == "format") {
            Expect(args, 1);
            if (args[0] != "F" && args[0] != "R") Fail("format is F or R");
            letter_ = args[0][0];
        } else if (keyword == "title") {
            title_ = Text(rest);
        } else if (keyword == "intro") {
            if (!steps_.empty()) Fail("intro lines belong before the first step");
            if (intro_.size() >= LectureHeaderLineCapacity) Fail("more than 10 intro lines");
            intro_.emplace_back(Text(rest));
        } else if (keyword == "step") {
            StartStep(rest);
        } else {
            StepLine(keyword, rest, args);
        }
    }

    std::vector<uint8_t> Finish() {
        if (steps_.empty()) Fail("a programme needs at least one step");
        FinishStep();
        return lecture::WriteProgram(letter_, title_, intro_, steps_);
    }

private:
    void StepLine(const std::string& keyword, std::string_view rest,
                  const std::vector<std::string>& args) {
        if (steps_.empty()) Fail("\"" + keyword + "\" outside a step");
        TLectureStep& s = steps_.back();
        if (keyword == "text") {
            if (s.TextLineCount >= StepTextLineCapacity) Fail("more than 50 text lines");
            s.TextLines[s.TextLineCount++] = Text(rest);
            hasText_ = true;
        } else if (keyword == "date") {
            Expect(args, 1);
            int y, m, d;
            char tail;
            if (std::sscanf(args[0].c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3 || m < 1 ||
                m > 12 || d < 1 || d > 31)
                Fail("date is YYYY-MM-DD");
            s.Year = y;
            s.Month = m;
            s.Day = d;
        } else if (keyword == "time") {
            Expect(args, 1);
            int h, m;
            char tail;
            if (std::sscanf(args[0].c_str(), "%d:%d%c", &h, &m, &tail) != 2 || h < 0 || h > 23 ||
                m < 0 || m > 59)
                Fail("time is HH:MM");
            s.Hour = h;
            s.Minute = m;
        } else if (keyword == "place") {
            Expect(args, 2);
            Place(s, args[0], args[1]);
            s.City = 0;
            zone_.reset();
        } else if (keyword == "city") {
            if (args.size() != 3 && args.size() != 4) Fail("city is N LON LAT [ZONE]");
            s.City = Int(args[0]);
            if (s.City < 1 || s.City > 800) Fail("city numbers are 1..800");
            Place(s, args[1], args[2]);
            zone_.reset();
            if (args.size() == 4) {
                zone_ = Int(args[3]);
                if (*zone_ < -12 || *zone_ > 14) Fail("time zones are -12..14");
            }
        } else if (keyword == "aim") {
            Expect(args, 1);
            aim_ = Int(args[0]);
            if (!lecture::NamesObject(*aim_)) Fail("no object " + args[0]);
        } else if (keyword == "view") {
            Expect(args, 2);
            double az = Real(args[0]), alt = Real(args[1]);
            if (az < 0 || az >= 360 || alt < -90 || alt > 90)
                Fail("view azimuth is 0..360 and altitude -90..90");
            s.ViewAzimuth = az * kDegree;
            s.ViewAltitude = alt * kDegree;
        } else if (keyword == "display") {
            s.DisplayFlags = 0;
            for (const std::string& a : args) s.DisplayFlags |= DisplayFlag(a);
        } else if (keyword == "starlimit") {
            Expect(args, 1);
            s.StarLimit = static_cast<int32_t>(rtl::Round(Real(args[0]) * 10));
        } else if (keyword == "ticks") {
            Expect(args, 1);
            s.Ticks = Int(args[0]);
            if (s.Ticks < 0) Fail("ticks are 0 or more");
        } else if (keyword == "transitions") {
            s.Transitions = 0;
            for (const std::string& a : args) {
                if (a == "time")
                    s.Transitions |= 1;
                else if (a == "view")
                    s.Transitions |= 2;
                else if (a == "place")
                    s.Transitions |= 4;
                else if (a != "none")
                    Fail("transitions are time, view, place or none");
            }
        } else if (keyword == "timestep") {
            Expect(args, 2);
            if (args[0] == "minutes")
                s.TimeStepUnit = 1;
            else if (args[0] == "days")
                s.TimeStepUnit = 2;
            else if (args[0] == "years")
                s.TimeStepUnit = 3;
            else
                Fail("time step units are minutes, days or years");
            s.TimeStepAmount = Int(args[1]);
        } else if (keyword == "track") {
            Expect(args, 1);
            if (args[0] == "off") {
                s.AutoTrack = 0;
                s.TargetId = 0;
            } else {
                s.TargetId = Int(args[0]);
                if (!lecture::NamesObject(s.TargetId)) Fail("no object " + args[0]);
                s.AutoTrack = 1;
            }
        } else if (keyword == "select") {
            if (args.empty()) Fail("select needs an object or none");
            s.SelConstFlags = {};
            if (args[0] == "none") {
                s.SelectedId = 0;
            } else {
                s.SelectedId = Int(args[0]);
                if (!lecture::NamesSelectable(s.SelectedId))
                    Fail("only constellations (1..100) and asterisms (201..600) are selected");
                s.SelConstFlags.Id = s.SelectedId;
                Parts(args, s.SelConstFlags);
            }
        } else if (keyword == "highlight") {
            if (args.empty()) Fail("highlight needs an object");
            if (s.HighlightCount >= StepHighlightCapacity) Fail("more than 20 highlights");
            TStepHighlight& h = s.Highlights[s.HighlightCount++];
            h.Id = Int(args[0]);
            if (!lecture::NamesSelectable(h.Id))
                Fail("highlights are constellations (1..100) or asterisms (201..600)");
            Parts(args, h);
        } else if (keyword == "mark") {
            if (args.empty()) Fail("mark needs a star");
            if (s.MarkCount >= StepMarkCapacity) Fail("more than 50 marks");
            TStepMark& m = s.Marks[s.MarkCount++];
            m.Star = Star(args[0]);
            for (size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "circle") {
                    m.WithCircle = 1;
                } else if (args[i] == "name") {
                    m.WithName = 1;
                } else if (args[i] == "text") {
                    size_t at = rest.find(" text ");
                    if (at == std::string_view::npos) Fail("text needs words after it");
                    m.Text = Text(rtl::Trim(rest.substr(at + 6)));
                    m.WithText = 1;
                    break;
                } else {
                    Fail("a mark has circle, name or text");
                }
            }
        } else if (keyword == "line") {
            Expect(args, 3);
            if (s.LineCount >= StepLineCapacity) Fail("more than 50 lines");
            TStepLine& l = s.Lines[s.LineCount++];
            l.StarA = Star(args[0]);
            l.StarB = Star(args[1]);
            l.Color = Colour(args[2]);
        } else if (keyword == "label") {
            size_t colon = rest.find(':');
            if (colon == std::string_view::npos) Fail("label is STAR... : TEXT");
            if (s.LabelCount >= StepLabelCapacity) Fail("more than 20 labels");
            TStepLabel& l = s.Labels[s.LabelCount++];
            for (const std::string& w : Words(rest.substr(0, colon))) {
                if (l.Count >= LabelStarCapacity) Fail("more than 20 stars in a label");
                l.Stars[l.Count++] = Star(w);
            }
            if (l.Count == 0) Fail("a label needs a star");
            l.Text = Text(rtl::Trim(rest.substr(colon + 1)));
        } else if (keyword == "apply") {
            apply_ = 0;
            for (const std::string& a : args) {
                if (a == "view")
                    *apply_ |= 1;
                else if (a == "display")
                    *apply_ |= 2;
                else if (a == "overlay")
                    *apply_ |= 4;
                else if (a == "text")
                    *apply_ |= 8;
                else
                    Fail("apply takes view, display, overlay or text");
            }
        } else {
            Fail("unknown keyword \"" + keyword + "\"");
        }
    }

    void StartStep(std::string_view caption) {
        TLectureStep next;
        if (!steps_.empty()) {
            FinishStep();
            const TLectureStep& p = steps_.back();
            next.Year = p.Year;
            next.Month = p.Month;
            next.Day = p.Day;
            next.Hour = p.Hour;
            next.Minute = p.Minute;
            next.Longitude = p.Longitude;
            next.Latitude = p.Latitude;
            next.City = p.City;
            next.ViewAzimuth = p.ViewAzimuth;
            next.ViewAltitude = p.ViewAltitude;
            next.DisplayFlags = p.DisplayFlags;
            next.StarLimit = p.StarLimit;
            next.AutoTrack = p.AutoTrack;
            next.TargetId = p.TargetId;
        } else {
            next.Year = 2000;
            next.Month = 1;
            next.Day = 1;
            next.StarLimit = 60;
        }
        next.Ticks = kDefaultTicks;
        next.Caption = Text(caption);
        hasText_ = !caption.empty();
        apply_.reset();
        aim_.reset();
        steps_.push_back(next);
    }

    void FinishStep() {
        TLectureStep& s = steps_.back();
        if (aim_) Aim(s, *aim_);
        int flags = apply_.value_or(1 | 2 | 4 | (hasText_ ? 8 : 0));
        s.ApplyView = (flags & 1) ? 1 : 0;
        s.ApplyDisplay = (flags & 2) ? 1 : 0;
        s.ApplyOverlay = (flags & 4) ? 1 : 0;
        s.HasText = (flags & 8) ? 1 : 0;
    }

    // The view the player's tracking gives: toward the object's direction
    // in the horizon frame, as the sky model reckons it for that moment.
    void Aim(TLectureStep& s, int32_t id) {
        if (s.City == 0 || !zone_) Fail("aim needs the step's city with its zone");
        if (!sky_) {
            sky_ = std::make_unique<TCorvela>();
            sky_->InitSky();
            sky_->ViewWidth = 800;
            sky_->ViewHeight = 432;
            sky_->Zoom = 533;
            sky_->StarLimit = 100;
        }
        TCorvela& m = *sky_;
        m.Year = s.Year;
        m.Month = s.Month;
        m.Day = s.Day;
        m.Hour = s.Hour;
        m.Minute = s.Minute;
        m.TimeZone = *zone_;
        m.Longitude = s.Longitude;
        m.Latitude = s.Latitude;
        m.DisplayFlags = s.DisplayFlags;
        m.AutoTrack = true;
        m.TargetId = id;
        m.Update();
        s.ViewAzimuth = static_cast<double>(Norm2Pi(AngleOf(m.TargetX, m.TargetY)));
        s.ViewAltitude = static_cast<double>(
            NormPi(AngleOf(std::sqrt(m.TargetX * m.TargetX + m.TargetY * m.TargetY), m.TargetZ)));
    }

    static void Expect(const std::vector<std::string>& args, size_t n) {
        if (args.size() != n) Fail("expected " + std::to_string(n) + " argument(s)");
    }

    static void Place(TLectureStep& s, const std::string& lon, const std::string& lat) {
        double x = Real(lon), y = Real(lat);
        if (x < -180 || x > 360 || y < -90 || y > 90)
            Fail("longitude is -180..360 and latitude -90..90");
        s.Longitude = x * kDegree;
        s.Latitude = y * kDegree;
    }

    template <class Flags> static void Parts(const std::vector<std::string>& args, Flags& f) {
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "name")
                f.ShowName = 1;
            else if (a == "lines")
                f.ShowLines = 1;
            else if (a == "starnames")
                f.ShowStarNames = 1;
            else if (a == "bayer")
                f.ShowBayer = 1;
            else if (a == "boundary")
                f.ShowBoundary = 1;
            else
                Fail("parts are name, lines, starnames, bayer or boundary");
        }
    }

    static int64_t DisplayFlag(const std::string& a) {
        static const std::pair<const char*, int64_t> names[] = {
            {"ConstName", 0x1},    {"AlphaBetName", 0x2}, {"StarName", 0x4},  {"SunName", 0x8},
            {"MessierName", 0x10}, {"OfficeName", 0x20},  {"Net", 0x100},     {"Ecliptic", 0x200},
            {"MilkWay", 0x400},    {"Const", 0x800},      {"Office", 0x1000}, {"Ground", 0x10000},
        };
        if (a == "none") return 0;
        for (const auto& [name, bit] : names)
            if (rtl::SameText(a, name)) return bit;
        if (a.size() > 2 && a[0] == '0' && (a[1] == 'x' || a[1] == 'X')) {
            size_t used = 0;
            int64_t v = 0;
            try {
                v = static_cast<int64_t>(std::stoull(a.substr(2), &used, 16));
            } catch (...) {
                used = 0;
            }
            if (used == a.size() - 2) return v;
        }
        Fail("unknown display flag " + a);
    }

    static int32_t Colour(const std::string& a) {
        if (a.size() != 7 || a[0] != '#') Fail("colours are #RRGGBB");
        unsigned r, g, b;
        char tail;
        if (std::sscanf(a.c_str() + 1, "%2x%2x%2x%c", &r, &g, &b, &tail) != 3)
            Fail("colours are #RRGGBB");
        return static_cast<int32_t>(r | g << 8 | b << 16);
    }

    std::string Text(std::string_view utf8) const {
        if (!rtl::EncodableInCp936(utf8)) Fail("text has characters CP936 cannot hold");
        std::string gb = rtl::Utf8ToCp936(utf8);
        if (gb.size() > 255) Fail("text longer than 255 bytes");
        if (doubleByteOnly_)
            for (unsigned char c : gb)
                if (c < 0x80)
                    Fail("text must be double-byte characters only: " + std::string(utf8));
        return gb;
    }

    bool doubleByteOnly_;
    char letter_ = 'F';
    std::string title_;
    std::vector<ShortString> intro_;
    std::vector<TLectureStep> steps_;
    bool hasText_ = false;
    std::optional<int> apply_;
    std::optional<int32_t> zone_; // of the city in force, when given
    std::optional<int32_t> aim_;  // of the step being read
    std::unique_ptr<TCorvela> sky_;
};

} // namespace

int main(int argc, char** argv) {
    bool doubleByteOnly = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--double-byte-only")
            doubleByteOnly = true;
        else
            files.push_back(a);
    }
    if (files.size() != 2) {
        std::cerr << "usage: shwc [--double-byte-only] INPUT OUTPUT\n";
        return 2;
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::cerr << files[0] << ": cannot open\n";
        return 1;
    }
    InitUnitAstro(); // the Moon's distance scale, for aimed views
    Compiler compiler(doubleByteOnly);
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            compiler.Line(line);
        }
        std::vector<uint8_t> bytes = compiler.Finish();
        rtl::WriteFileAtomic(files[1], bytes);
    } catch (const CompileError& e) {
        std::cerr << files[0] << ":" << number << ": " << e.message << "\n";
        return 1;
    } catch (const ECorvelaError& e) {
        std::cerr << files[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

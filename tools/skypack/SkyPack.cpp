/*
 * Builds the bundled data files from CSV sources and checks what the programs would read back.
 * PackAll fills a TCorvela from the catalogue tables, encodes it into StarData.dat, loads that
 * file into a fresh model and checks the loaded copy against the raw bytes. It then round-trips
 * the shared Cities table and CityCount through CityInfo.dat, and finally writes Config.dat from
 * freshly set options. The Build functions throw ECorvelaError on bad sources, while the Check
 * functions collect problems into a Problems list so one run reports them all.
 */
#include "SkyPack.h"

#include "FilePath.h"
#include "RecordIO.h"
#include "RunTime.h"
#include "SkyCsv.h"
#include "TextCodec.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitStar.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <set>

namespace skypack {

namespace {

namespace fs = std::filesystem;

constexpr double Pi = std::numbers::pi;
// Degrees to radians: 180 gives Pi and 90 gives Pi/2.
double Rad(double degrees) {
    return degrees * Pi / 180;
}

// UTF-8 source text as a CP936 short string, refusing what would not
// survive the conversion.
ShortString Text(const std::string& utf8, const std::string& where) {
    // The encodability test comes before the conversion so the message can quote the UTF-8 source.
    // The 255-byte limit applies to the converted CP936 bytes, where a Chinese character takes
    // two, so 128 such characters are already too many.
    if (!rtl::EncodableInCp936(utf8))
        throw ECorvelaError(where + ": \"" + utf8 + "\" has characters CP936 cannot hold");
    std::string gb = rtl::Utf8ToCp936(utf8);
    if (gb.size() > 255) throw ECorvelaError(where + ": \"" + utf8 + "\" is longer than 255 bytes");
    return ShortString(gb);
}

// Fewer rows than capacity are accepted; rows fill records from 1 upward and later records are
// left untouched.
void NeedRows(const CsvTable& t, size_t capacity) {
    if (t.rows() > capacity)
        throw ECorvelaError(t.name() + ": " + std::to_string(t.rows()) + " rows, the table holds " +
                            std::to_string(capacity));
}

std::string Row(const CsvTable& t, size_t r) {
    return t.name() + " row " + std::to_string(r + 1);
}

// The Latin letter the Symbol font draws as each Greek letter.
const std::map<std::string, char>& SymbolLetters() {
    // Keys are Bayer names as stars.csv writes them, after BuildCatalogue strips any trailing
    // digits.
    static const std::map<std::string, char> m = {
        {"Alp", 'a'}, {"Bet", 'b'}, {"Gam", 'g'}, {"Del", 'd'}, {"Eps", 'e'}, {"Zet", 'z'},
        {"Eta", 'h'}, {"The", 'q'}, {"Iot", 'i'}, {"Kap", 'k'}, {"Lam", 'l'}, {"Mu", 'm'},
        {"Nu", 'n'},  {"Xi", 'x'},  {"Omi", 'o'}, {"Pi", 'p'},  {"Rho", 'r'}, {"Sig", 's'},
        {"Tau", 't'}, {"Ups", 'u'}, {"Phi", 'f'}, {"Chi", 'c'}, {"Psi", 'y'}, {"Ome", 'w'},
    };
    return m;
}

// Number of the last record of a block that has a non-zero byte (0 when
// the block is all zero).
size_t LastUsedRecord(const std::vector<uint8_t>& file, const star::TStarDataBlock& b) {
    // Scans backward from the block's last record and returns a 1-based record number, so zero
    // records in the middle do not shorten the count. For example, with 10 records of which only
    // records 1 to 4 hold data, the result is 4. Record n starts at Offset + (n - 1) * RecordSize
    // in the raw file.
    for (size_t n = b.Records; n >= 1; --n) {
        size_t at = b.Offset + (n - 1) * b.RecordSize;
        for (size_t i = 0; i < b.RecordSize; ++i)
            if (file[at + i] != 0) return n;
    }
    return 0;
}

// Collects failures instead of throwing, so each check function runs to its end and returns every
// problem it finds.
class Checker {
public:
    void fail(const std::string& what) { problems.push_back(what); }
    void expect(bool ok, const std::string& what) {
        if (!ok) fail(what);
    }
    // CP936 text that decodes cleanly and is not empty.
    void text(const ShortString& s, const std::string& what, bool mayBeEmpty = false) {
        if (s.empty()) {
            if (!mayBeEmpty) fail(what + ": empty");
            return;
        }
        std::string utf8 = rtl::Cp936ToUtf8(s.view());
        // Text passes only when decoding produces no replacement sequence and re-encoding gives
        // back exactly the same bytes.
        if (utf8.find("\xEF\xBF\xBD") != std::string::npos || rtl::Utf8ToCp936(utf8) != s.view())
            fail(what + ": not CP936 text");
    }
    void angles(double ra, double dec, const std::string& what) {
        // Right ascension must lie in [0, 2π) and declination in [-π/2, π/2]; NaN and infinities
        // fail both tests.
        expect(std::isfinite(ra) && ra >= 0 && ra < 2 * Pi,
               what + ": right ascension out of range");
        expect(std::isfinite(dec) && dec >= -Pi / 2 && dec <= Pi / 2,
               what + ": declination out of range");
    }
    Problems problems;
};

std::string Rec(const char* table, size_t n) {
    return std::string(table) + " " + std::to_string(n);
}

// Compares only the last two bytes of the CP936 text against the word that BuildCatalogue strips
// from constellation names.
bool EndsWithZuo(std::string_view gb) {
    return gb.size() >= 2 && gb.substr(gb.size() - 2) == "\xD7\xF9"; // 座
}

} // namespace

// Each table fills its TCorvela array from record 1 in file order. Where a table has a "no" column
// it must count 1, 2, 3, and so on, so that record numbers match the numbers other tables refer
// to. Star references, constellation numbers and ring layout are not checked here; CheckStarData
// checks them later on the copy read back from the file.
void BuildCatalogue(const fs::path& src, TCorvela& sky) {
    CsvTable stars = CsvTable::Load(src / "stars.csv");
    // The star table must hold exactly CatalogueStarCount rows, not merely fit within it.
    if (stars.rows() != static_cast<size_t>(CatalogueStarCount))
        throw ECorvelaError("stars.csv: " + std::to_string(stars.rows()) + " stars, expected " +
                            std::to_string(CatalogueStarCount));
    for (size_t r = 0; r < stars.rows(); ++r) {
        TSkyPoint& p = sky.Stars[r + 1];
        if (stars.integer(r, "no") != static_cast<int32_t>(r + 1))
            throw ECorvelaError(Row(stars, r) + ": stars are not numbered in order");
        p.Lon = Rad(stars.number(r, "ra_j2000_deg"));
        p.Lat = Rad(stars.number(r, "dec_j2000_deg"));
        p.Mag = stars.integer(r, "mag10");
        p.Group = stars.integer(r, "const_no");
        std::string letter(rtl::Trim(stars.text(r, "symbol_letter")));
        // "Pi2", "Tau9": the superscript of a Bayer letter is not drawn.
        std::string bayer = stars.text(r, "bayer");
        while (!bayer.empty() && bayer.back() >= '0' && bayer.back() <= '9') bayer.pop_back();
        auto known = SymbolLetters().find(bayer);
        char expected = known == SymbolLetters().end() ? ' ' : known->second;
        // The letter column must be blank or exactly the letter SymbolLetters gives for the
        // stripped Bayer name. For example, "Pi2" becomes "Pi" and needs 'p'. A Bayer name that is
        // not in the map, including an empty one, needs a blank.
        if (letter.size() > 1 || (letter.empty() ? ' ' : letter[0]) != expected)
            throw ECorvelaError(Row(stars, r) + ": letter \"" + letter + "\" does not match \"" +
                                bayer + "\"");
        p.Letter = expected;
    }

    CsvTable lines = CsvTable::Load(src / "const_lines.csv");
    NeedRows(lines, LineCapacity);
    for (size_t r = 0; r < lines.rows(); ++r) {
        TLineRecord& l = sky.ConstLines[r + 1];
        l.StarA = lines.integer(r, "star_a");
        l.StarB = lines.integer(r, "star_b");
        l.Group = lines.integer(r, "const_no");
    }

    CsvTable cons = CsvTable::Load(src / "constellations.csv");
    NeedRows(cons, ConstellationCapacity);
    for (size_t r = 0; r < cons.rows(); ++r) {
        TGroupRecord& g = sky.Constellations[r + 1];
        if (cons.integer(r, "no") != static_cast<int32_t>(r + 1))
            throw ECorvelaError(Row(cons, r) + ": constellations are not numbered in order");
        // The programs add "星座" to the name themselves.
        std::string cn = cons.text(r, "name_cn");
        const std::string zuo = "座";
        // The word is removed only when something comes before it, so a name made of that word
        // alone is kept whole.
        if (cn.size() > zuo.size() && cn.ends_with(zuo)) cn.resize(cn.size() - zuo.size());
        g.NameCN = Text(cn, Row(cons, r));
        g.NameEN = Text(cons.text(r, "name_en"), Row(cons, r));
        g.Text3 = Text(cons.text(r, "abbr"), Row(cons, r));
        g.MarkNameEN = Text(cons.text(r, "mark_name_en"), Row(cons, r));
        g.RA = Rad(cons.number(r, "centre_ra_j2000_deg"));
        g.Dec = Rad(cons.number(r, "centre_dec_j2000_deg"));
    }

    CsvTable names = CsvTable::Load(src / "star_names.csv");
    NeedRows(names, StarNameCapacity);
    for (size_t r = 0; r < names.rows(); ++r) {
        TNameRecord& n = sky.StarNames[r + 1];
        n.Star = names.integer(r, "star_no");
        n.NameCN = Text(names.text(r, "name_cn"), Row(names, r));
        n.NameEN = Text(names.text(r, "name_en"), Row(names, r));
        n.Kind = names.integer(r, "kind");
    }

    // Rings at equinox 1900; one point is left free after the last ring so
    // that the last constellation's run ends before the table does.
    CsvTable bounds = CsvTable::Load(src / "boundaries.csv");
    NeedRows(bounds, BoundaryCapacity - 1);
    for (size_t r = 0; r < bounds.rows(); ++r) {
        TSkyPoint& p = sky.Boundaries[r + 1];
        p.Lon = Rad(bounds.number(r, "ra_b1900_deg"));
        p.Lat = Rad(bounds.number(r, "dec_b1900_deg"));
        // Any positive ring_end is stored as Mag 1, which marks the last point of a ring.
        // CheckStarData requires this mark wherever the constellation number changes and on the
        // final point.
        p.Mag = bounds.integer(r, "ring_end") > 0 ? 1 : 0;
        p.Group = bounds.integer(r, "const_no");
    }

    CsvTable messier = CsvTable::Load(src / "messier.csv");
    NeedRows(messier, DeepSkyCapacity);
    for (size_t r = 0; r < messier.rows(); ++r) {
        TSkyPoint& p = sky.DeepSky[r + 1];
        p.Lon = Rad(messier.number(r, "ra_j2000_deg"));
        p.Lat = Rad(messier.number(r, "dec_j2000_deg"));
        p.Mag = messier.integer(r, "mag10");
        TNameRecord& n = sky.DeepSkyNames[r + 1];
        n.NameCN = Text(messier.text(r, "name_cn"), Row(messier, r));
        n.NameEN = Text(messier.text(r, "designation"), Row(messier, r)); // also the picture name
    }

    CsvTable asterisms = CsvTable::Load(src / "asterisms.csv");
    NeedRows(asterisms, AsterismCapacity);
    for (size_t r = 0; r < asterisms.rows(); ++r) {
        TGroupRecord& g = sky.Asterisms[r + 1];
        if (asterisms.integer(r, "no") != static_cast<int32_t>(r + 1))
            throw ECorvelaError(Row(asterisms, r) + ": asterisms are not numbered in order");
        g.NameCN = Text(asterisms.text(r, "name_cn"), Row(asterisms, r));
        g.NameEN = Text(asterisms.text(r, "name_en"), Row(asterisms, r));
        g.Text3 = Text(asterisms.text(r, "pinyin"), Row(asterisms, r));
        g.RA = Rad(asterisms.number(r, "centre_ra_j2000_deg"));
        g.Dec = Rad(asterisms.number(r, "centre_dec_j2000_deg"));
    }

    CsvTable alines = CsvTable::Load(src / "asterism_lines.csv");
    NeedRows(alines, LineCapacity);
    for (size_t r = 0; r < alines.rows(); ++r) {
        TLineRecord& l = sky.AsterLines[r + 1];
        l.StarA = alines.integer(r, "star_a");
        l.StarB = alines.integer(r, "star_b");
        l.Group = alines.integer(r, "asterism_no");
    }
}

// Refills the shared Cities table from record 1 and leaves CityCount equal to the number of rows.
// CityCount is reset first so that a repeated call starts again at record 1.
void BuildCityList(const fs::path& src) {
    CsvTable t = CsvTable::Load(src / "cities.csv");
    NeedRows(t, MaxCities);
    CityCount = 0;
    for (size_t r = 0; r < t.rows(); ++r) {
        if (t.integer(r, "no") != static_cast<int32_t>(r + 1))
            throw ECorvelaError(Row(t, r) + ": numbered " + t.text(r, "no"));
        TCityRecord c;
        c.Country = Text(t.text(r, "country_cn"), Row(t, r));
        c.City = Text(t.text(r, "city_cn"), Row(t, r));
        c.Latitude = Rad(t.number(r, "lat_deg"));
        c.Longitude = Rad(t.number(r, "lon_deg_east"));
        c.TimeZone = t.integer(r, "tz_hours");
        Cities[++CityCount] = c;
    }
}

void BuildOptions() {
    // Defaults are set first and then overridden with the values CheckConfig expects to find in
    // the saved file.
    InitUnitGlobalParm();
    BackgroundMusic = true;
    ReservedFlag = false;
    UseSubtitles = true;
    SubtitleSpeed = 10;
    UseVoice = false;
    FullScreen = false;
    NebulaNames = true;
}

Problems CheckStarData(const std::vector<uint8_t>& file, const TCorvela& sky) {
    Checker c;
    // Returns at once on a wrong size, because the block offsets below assume the exact layout and
    // would read past the end of a shorter file.
    if (file.size() != StarDataBytes) {
        c.fail("StarData.dat is " + std::to_string(file.size()) + " bytes, expected " +
               std::to_string(StarDataBytes));
        return c.problems;
    }
    const std::vector<star::TStarDataBlock> blocks = star::StarDataBlocks();
    size_t used[9];
    // Used below by position: 0 stars, 1 figure lines, 2 constellations, 3 star names, 4 boundary
    // points, 5 deep-sky positions, 6 deep-sky names, 7 asterism lines, 8 asterisms.
    for (int b = 0; b < 9; ++b) used[b] = LastUsedRecord(file, blocks[b]);
    const int32_t starCount = sky.StarCount;
    c.expect(starCount == CatalogueStarCount, "the sky model did not take 3144 stars");
    c.expect(used[0] == static_cast<size_t>(CatalogueStarCount),
             "stars: data end at record " + std::to_string(used[0]) + ", expected 3144");

    auto starOk = [&](int32_t s) { return s >= 1 && s <= CatalogueStarCount; };
    // A blank plus every letter that SymbolLetters can give, which are the only values
    // BuildCatalogue stores.
    const std::string letters = " abgdezhqiklmnxoprstufcyw";

    for (int32_t i = 1; i <= CatalogueStarCount; ++i) {
        const TSkyPoint& p = sky.Stars[i];
        std::string what = Rec("star", i);
        c.angles(p.Lon, p.Lat, what);
        c.expect(p.Mag >= -20 && p.Mag <= 80, what + ": magnitude code " + std::to_string(p.Mag));
        c.expect(p.Group >= 1 && p.Group <= ConstellationTotal,
                 what + ": constellation " + std::to_string(p.Group));
        c.expect(letters.find(p.Letter) != std::string::npos && p.Letter != 0,
                 what + ": Bayer letter not a Symbol-font letter or blank");
    }

    // Figures: every record up to the last one in use is a whole segment.
    for (size_t k = 1; k <= used[1]; ++k) {
        // Only records up to the last non-zero one are checked, so an all-zero record between used
        // ones fails the star-range test.
        const TLineRecord& l = sky.ConstLines[k];
        std::string what = Rec("figure line", k);
        c.expect(starOk(l.StarA) && starOk(l.StarB), what + ": star out of range");
        c.expect(l.Group >= 1 && l.Group <= ConstellationTotal,
                 what + ": constellation out of range");
    }

    c.expect(used[2] == static_cast<size_t>(ConstellationTotal),
             "constellations: data end at record " + std::to_string(used[2]) + ", expected 88");
    for (int32_t i = 1; i <= ConstellationTotal; ++i) {
        const TGroupRecord& g = sky.Constellations[i];
        std::string what = Rec("constellation", i);
        c.text(g.NameCN, what + " Chinese name");
        c.expect(!EndsWithZuo(g.NameCN.view()),
                 what + ": Chinese name ends in the word the programs add");
        c.text(g.NameEN, what + " English name");
        c.text(g.MarkNameEN, what + " mark name");
        c.angles(g.RA, g.Dec, what);
    }

    for (size_t k = 1; k <= used[3]; ++k) {
        const TNameRecord& n = sky.StarNames[k];
        std::string what = Rec("star name", k);
        c.expect(starOk(n.Star), what + ": star out of range");
        // Star names must be of kind 2; the message reports any other kind as not drawn.
        c.expect(n.Kind == 2, what + ": not drawn (kind " + std::to_string(n.Kind) + ")");
        c.text(n.NameCN, what + " Chinese");
        c.text(n.NameEN, what + " English");
    }

    // Boundaries: rings in constellation order from constellation 1, each
    // closed by a marked last point, with free points after the last ring.
    const size_t points = used[4];
    // Staying below BoundaryCapacity leaves at least one free point after the last ring, matching
    // the capacity - 1 limit that BuildCatalogue uses.
    c.expect(points >= 1 && points < static_cast<size_t>(BoundaryCapacity),
             "boundaries: " + std::to_string(points) + " points, at most 1599 fit");
    std::set<int32_t> ringed;
    int32_t previous = 1;
    for (size_t k = 1; k <= points; ++k) {
        const TSkyPoint& p = sky.Boundaries[k];
        std::string what = Rec("boundary point", k);
        c.angles(p.Lon, p.Lat, what);
        // Constellation numbers may not decrease, and previous starts at 1 so a group 0 fails. For
        // example, groups 1,1,1,2,2 with Mag 0,0,1,0,1 pass, but setting the third Mag to 0 fails
        // at point 3.
        c.expect(p.Group >= previous && p.Group <= ConstellationTotal,
                 what + ": constellation " + std::to_string(p.Group) + " out of order");
        // Only points followed by a different constellation are tested here; the final point has
        // its own check after the loop.
        if (k < points && sky.Boundaries[k + 1].Group != p.Group)
            c.expect(p.Mag > 0, what + ": last point of a constellation does not end a ring");
        previous = p.Group;
        ringed.insert(p.Group);
    }
    if (points >= 1) {
        c.expect(sky.Boundaries[1].Group == 1, "boundaries: constellation 1 does not come first");
        c.expect(sky.Boundaries[points].Mag > 0, "boundaries: the last ring is not closed");
    }
    // Every constellation needs at least one boundary point.
    c.expect(ringed.size() == static_cast<size_t>(ConstellationTotal),
             "boundaries: " + std::to_string(ringed.size()) + " constellations have rings");

    std::set<std::string> designations;
    // Positions and names are paired by record number, so both blocks must end at the same record.
    c.expect(used[5] == used[6], "deep sky: positions and names differ in number");
    for (size_t k = 1; k <= used[5]; ++k) {
        const TSkyPoint& p = sky.DeepSky[k];
        const TNameRecord& n = sky.DeepSkyNames[k];
        std::string what = Rec("deep-sky object", k);
        c.angles(p.Lon, p.Lat, what);
        c.expect(p.Mag >= 0 && p.Mag <= 150, what + ": magnitude code " + std::to_string(p.Mag));
        c.text(n.NameCN, what + " Chinese name");
        std::string d = n.NameEN.str();
        // A designation is "M" followed by one to three digits with no leading zero, at most 110.
        // "M31" passes, while "M031", "M0" and "M111" fail. Because of the &&, stoi only ever sees
        // that short run of digits, so it cannot throw.
        bool designation = d.size() >= 2 && d.size() <= 4 && d[0] == 'M' && d[1] != '0' &&
                           d.find_first_not_of("0123456789", 1) == std::string::npos;
        c.expect(designation && std::stoi(d.substr(1)) <= 110,
                 what + ": \"" + d + "\" is not a Messier designation");
        // insert returns false for a designation already seen, which flags the second occurrence.
        c.expect(designations.insert(d).second, what + ": \"" + d + "\" twice");
    }

    // Asterisms contiguous from record 1; their lines must not hold a
    // record that stops the label pass, in the whole table.
    const size_t asterismCount = used[8];
    for (size_t k = 1; k <= asterismCount; ++k) {
        const TGroupRecord& g = sky.Asterisms[k];
        std::string what = Rec("asterism", k);
        c.text(g.NameCN, what + " Chinese name");
        // The English name of an asterism may be empty; the Chinese name may not.
        c.text(g.NameEN, what + " English name", true);
        c.angles(g.RA, g.Dec, what);
    }
    std::vector<int> segments(asterismCount + 1, 0);
    // The pass-ending test covers every record of the table, including those after the last used
    // one. An all-zero record passes because 0 lies inside each range. The star bound here is the
    // loaded StarCount, and the group bound is AsterismCapacity rather than the number of
    // asterisms in use.
    for (int32_t k = 1; k <= LineCapacity; ++k) {
        const TLineRecord& l = sky.AsterLines[k];
        std::string what = Rec("asterism line", k);
        bool endsPass = l.StarA < 0 || l.StarA > starCount || l.StarB < 0 || l.StarB > starCount ||
                        l.Group < 0 || l.Group > AsterismCapacity;
        c.expect(!endsPass, what + ": would end the label pass");
        // Records after the last used one get only the test above.
        if (static_cast<size_t>(k) > used[7]) continue;
        c.expect(starOk(l.StarA) && starOk(l.StarB), what + ": star out of range");
        // segments counts lines per asterism and leaves index 0 unused; a group outside
        // 1..asterismCount is reported instead of counted.
        if (l.Group >= 1 && static_cast<size_t>(l.Group) <= asterismCount)
            ++segments[static_cast<size_t>(l.Group)];
        else
            c.fail(what + ": asterism " + std::to_string(l.Group) + " does not exist");
    }
    for (size_t g = 1; g <= asterismCount; ++g)
        c.expect(segments[g] > 0, Rec("asterism", g) + ": no line, so no label");
    return c.problems;
}

Problems CheckCityList(uintmax_t fileSize, int32_t expected) {
    Checker c;
    // The file must be exactly expected whole records, with no trailing bytes.
    c.expect(fileSize == static_cast<uintmax_t>(expected) * CityRecordSize,
             "CityInfo.dat is " + std::to_string(fileSize) + " bytes, expected " +
                 std::to_string(expected) + " records");
    // CityCount here is the value left by LoadCityList, so this confirms that the loader restored
    // the count.
    c.expect(CityCount == expected, "city list holds " + std::to_string(CityCount) +
                                        " cities, expected " + std::to_string(expected));
    // At least FreeCityRecords records must stay free below MaxCities.
    c.expect(expected <= MaxCities - FreeCityRecords, "city list leaves fewer than " +
                                                          std::to_string(FreeCityRecords) +
                                                          " records for the user's own cities");
    std::set<std::string> countriesSeen;
    for (int32_t i = 1; i <= CityCount; ++i) {
        const TCityRecord& r = Cities[i];
        std::string what = Rec("city", static_cast<size_t>(i));
        c.text(r.Country, what + " country");
        c.text(r.City, what + " name");
        c.expect(std::isfinite(r.Latitude) && std::fabs(r.Latitude) <= Pi / 2, what + ": latitude");
        c.expect(std::isfinite(r.Longitude) && std::fabs(r.Longitude) <= Pi, what + ": longitude");
        c.expect(r.TimeZone >= -12 && r.TimeZone <= 14, what + ": time zone");
        std::string country = r.Country.str();
        // A country is inserted only when it differs from the previous city's, so a country that
        // comes back later fails the insert. For example, A, A, B, A fails at the fourth city.
        if (i == 1 || Cities[i - 1].Country.str() != country)
            c.expect(countriesSeen.insert(country).second,
                     what + ": its country's cities are not contiguous");
    }
    return c.problems;
}

Problems CheckConfig(const std::vector<uint8_t>& file) {
    Checker c;
    // Returns at once on a wrong size, before any fixed offset below is read.
    if (file.size() != ConfigSizeMain) {
        c.fail("Config.dat is " + std::to_string(file.size()) + " bytes, expected 11370");
        return c.problems;
    }
    // Assembles a little-endian 32-bit value. The top byte is widened to uint32_t before the shift
    // by 24, so a byte of 128 or more does not shift into the sign bit of an int.
    auto int32At = [&](size_t at) {
        return static_cast<int32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                    static_cast<uint32_t>(file[at + 3]) << 24);
    };
    c.expect(file[0] == 1, "background music is not on");
    c.expect(file[2] == 1, "subtitles are not on");
    c.expect(int32At(3) == 10, "subtitle speed is not 10");
    c.expect(file[11367] == 0, "voice is not off");
    c.expect(file[11368] == 0, "full screen is not off");
    c.expect(file[11369] == 1, "picture captions are not on");
    // The keys of the 12 built-in shortcuts, in record order, compared as character codes;
    // shortcut 1 expects 'R'.
    const char keys[] = "RFDECVASQXWB";
    // Twenty shortcut records begin at offset 7. The first 12 must be flagged in use with their
    // key, and the other 8 must be flagged unused, with their key left unchecked.
    for (size_t i = 0; i < 20; ++i) {
        size_t at = 7 + i * ShortcutRecordSize;
        bool builtIn = i < 12;
        c.expect(int32At(at) == (builtIn ? 1 : 0), Rec("shortcut", i + 1) + ": use flag");
        if (builtIn) c.expect(int32At(at + 4) == keys[i], Rec("shortcut", i + 1) + ": key");
    }
    // The use flags of the eight popup records, in order, starting at offset 5687 with the same
    // record stride as the shortcuts.
    const int32_t popupUsed[8] = {1, 0, 1, 1, 0, 1, 1, 1};
    for (size_t i = 0; i < 8; ++i)
        c.expect(int32At(5687 + i * ShortcutRecordSize) == popupUsed[i],
                 Rec("popup item", i + 1) + ": use flag");
    return c.problems;
}

// Runs the three stages in a fixed order and gathers their problems into one list. Build errors
// are not caught here, so they propagate as ECorvelaError.
Problems PackAll(const fs::path& src) {
    Problems all;
    auto add = [&](const Problems& p) { all.insert(all.end(), p.begin(), p.end()); };

    {
        // The models live on the heap inside this block, so they are freed before the city stage.
        // The check runs on a freshly loaded model, so it sees what the programs will read rather
        // than what was built.
        auto sky = std::make_unique<TCorvela>();
        BuildCatalogue(src, *sky);
        rtl::WriteFileAtomic("StarData.dat", star::EncodeStarData(*sky));
        auto loaded = std::make_unique<TCorvela>();
        loaded->LoadStarData();
        add(CheckStarData(rtl::ReadWholeFile("StarData.dat", star::StarDataSize), *loaded));
    }

    BuildCityList(src);
    // The built count is kept before saving, and CityCount is zeroed so the check can show that
    // LoadCityList set it again.
    const int32_t cities = CityCount;
    SaveCityList("CityInfo.dat");
    CityCount = 0;
    LoadCityList("CityInfo.dat");
    add(CheckCityList(fs::file_size("CityInfo.dat"), cities));

    // A save keeps the tail of a longer file; the bundled file starts anew.
    std::error_code ec;
    // The error code is ignored, so a missing Config.dat is not an error.
    fs::remove("Config.dat", ec);
    BuildOptions();
    SaveConfig(TConfigLayout::MainProgram);
    add(CheckConfig(rtl::ReadWholeFile("Config.dat", ConfigSizeMain)));
    return all;
}

} // namespace skypack

// PLAN404 planetary and lunar series and the VSOP87B Earth series.
#include "plarl14.h"

#include <cmath>

namespace {

// Angles in these routines are in radians unless they are reduced with ReduceArcsec, which works
// in arcseconds of one turn.
constexpr double TwoPi = 6.28318530717958647693;
constexpr double J2000 = 2451545.0;
constexpr double ArcsecPerTurn = 1296000.0;

// Working values of the series; every call sets what it uses.
double T;                // time of the amplitude polynomials, 10,000 years
// Each sum collects one of the three coefficient arrays of the set being summed; SumSeries zeroes
// them at its start, so a result must be read before the next SumSeries call.
double SumL, SumB, SumR; // series sums, one per coefficient array
// The four cursors walk their arrays in step: each term of the argument list consumes its own
// block of coefficients from every array that is present.
const int8_t* ArgCursor; // position in the argument list
const double *LonCursor, *LatCursor, *RadCursor;
// Built up term by term in SumSeries and read by PeriodicValue for the same term.
double CombCos, CombSin; // cos and sin of the term's combined argument

// Nested evaluation of one amplitude polynomial of degree nt.
inline double Horner(const double*& a, int nt) {
    // Coefficients are stored from the highest power of T down, so nt + 1 values are consumed and
    // the cursor is left at the next term's block.
    double p = *a++;
    for (int i = 0; i < nt; ++i) p = p * T + *a++;
    return p;
}

// Cosine and sine pair polynomials of a periodic term, combined with the argument.
inline double PeriodicValue(const double*& a, int nt) {
    // Cosine and sine coefficients are interleaved, highest power first, so 2(nt + 1) values are
    // consumed; the result is C(T) cos(arg) + S(T) sin(arg).
    double c = *a++;
    double s = *a++;
    for (int i = 0; i < nt; ++i) {
        c = c * T + *a++;
        s = s * T + *a++;
    }
    return c * CombCos + s * CombSin;
}

// Sums every coefficient array of the set over its argument list. The
// multiples of the arguments must already be in SinMultiple/CosMultiple.
void SumSeries(const TSeriesTable& set, bool reduceLongitude) {
    // List layout: a count np; a negative np ends the list, zero marks a polynomial term followed
    // by its degree nt, and a positive np is followed by np pairs (multiple j, argument number m)
    // and then nt.
    SumL = SumB = SumR = 0.0;
    ArgCursor = set.ArgTable;
    LonCursor = set.LonTable;
    LatCursor = set.LatTable;
    RadCursor = set.RadTable;
    for (;;) {
        const int np = *ArgCursor++;
        if (np < 0) break;
        if (np == 0) {
            const int nt = *ArgCursor++;
            if (LonCursor) {
                const double p = Horner(LonCursor, nt);
                // The polynomial longitude term grows with T without bound, so for planets it is
                // folded into one turn of arcseconds before it is added.
                SumL += reduceLongitude ? ReduceArcsec(p) : p;
            }
            if (LatCursor) SumB += Horner(LatCursor, nt);
            if (RadCursor) SumR += Horner(RadCursor, nt);
            continue;
        }
        bool first = true;
        CombCos = CombSin = 0.0;
        for (int i = 0; i < np; ++i) {
            const int j = *ArgCursor++;
            const int m = *ArgCursor++;
            // A zero multiple leaves the combined argument unchanged, so the pair is only read
            // past.
            if (j == 0) continue;
            const int k = j < 0 ? -j : j;
            // Row m - 1 holds multiples of argument m; a negative multiple uses sin(-x) = -sin x
            // while the cosine is the same.
            double su = SinMultiple[m - 1][k - 1];
            if (j < 0) su = -su;
            const double cu = CosMultiple[m - 1][k - 1];
            if (first) {
                CombSin = su;
                CombCos = cu;
                first = false;
            } else {
                // Angle addition: sin(a + b) = sin a cos b + cos a sin b and cos(a + b) = cos a
                // cos b - sin a sin b, which adds this multiple to the angle built so far.
                const double t = su * CombCos + cu * CombSin;
                CombCos = cu * CombCos - su * CombSin;
                CombSin = t;
            }
        }
        const int nt = *ArgCursor++;
        if (LonCursor) SumL += PeriodicValue(LonCursor, nt);
        if (LatCursor) SumB += PeriodicValue(LatCursor, nt);
        if (RadCursor) SumR += PeriodicValue(RadCursor, nt);
    }
}

void CalcPlanet(const TSeriesTable& set, double& L, double& B, double& R, double JD) {
    // T counts units of 10,000 Julian years from J2000; JD = 2451545 + 365250, a thousand years
    // on, gives T = 0.1.
    T = (JD - J2000) / 3652500.0;
    // Only the first nine arguments serve the planets; a harmonic limit of 0 leaves that row of
    // multiples unfilled, so the set's list must not name it.
    for (int i = 0; i < 9; ++i) {
        const int n = set.MaxHarmonic[i];
        if (n > 0)
            SinCosMultiples(i, n, (ReduceArcsec(MeanMotion[i] * T) + MeanLongitudeJ2000[i]) * STR);
    }
    SumSeries(set, true);
    // The sums are in arcseconds; longitude ends in 0..2pi, latitude keeps its sign, and the
    // radius sum is a relative correction to the set's mean distance.
    L = Mod2PiPositive(STR * SumL);
    B = Mod2Pi(STR * SumB);
    R = set.Distance * (1.0 + STR * SumR);
}

// Takes the angles from MeanArgs, so MeanElements must run for the same date first; rows whose
// limit is 0 keep whatever an earlier call left.
void FillMultiples(const TSeriesTable& set) {
    for (int i = 0; i < 14; ++i) {
        const int n = set.MaxHarmonic[i];
        if (n > 0) SinCosMultiples(i, n, MeanArgs[i]);
    }
}

// Sum of c[0] Tc^2 + c[1] Tc^3 + ..., nested from the highest power down.
double HigherPowers(double Tc, const double* c, int n) {
    // Requires n >= 1; with n = 2 it gives (c[1] Tc + c[0]) Tc^2 = c[0] Tc^2 + c[1] Tc^3.
    double s = c[n - 1];
    for (int i = n - 2; i >= 0; --i) s = s * Tc + c[i];
    return s * Tc * Tc;
}

} // namespace

const double MeanMotion[9] = {53810162868.8982, 21066413643.3548, 12959774228.3429,
                              6890507749.3988,  1092566037.7991,  439960985.5372,
                              154248119.3933,   78655032.0744,    52272245.1795};
const double MeanLongitudeJ2000[9] = {908103.259872,  655127.28306,   361679.244588,
                                      1279558.798488, 123665.467464,  180278.79948,
                                      1130598.018396, 1095655.195728, 860492.1546};

double SinMultiple[14][29];
double CosMultiple[14][29];
double MeanArgs[14];
double MoonMeanLongitude;

// Values already under one turn in size, negative ones included, come back unchanged; larger ones
// go to 0..1296000, so -1296001 becomes 1295999.
double ReduceArcsec(double X) {
    if (std::fabs(X) < ArcsecPerTurn) return X;
    double y = X - std::trunc(X / ArcsecPerTurn) * ArcsecPerTurn;
    if (y < 0.0) y += ArcsecPerTurn;
    return y;
}

// Result in 0..2pi; -2pi gives 0 since trunc(-1) removes exactly one turn.
double Mod2PiPositive(double X) {
    double y = X;
    if (std::fabs(X) >= TwoPi) y = X - std::trunc(X / TwoPi) * TwoPi;
    if (y < 0.0) y += TwoPi;
    return y;
}

// Unlike Mod2PiPositive the sign is kept, so the result lies strictly between -2pi and 2pi.
double Mod2Pi(double X) {
    if (std::fabs(X) >= TwoPi) return X - std::trunc(X / TwoPi) * TwoPi;
    return X;
}

// Tc counts Julian centuries from J2000; each argument is its linear part folded into one turn of
// arcseconds plus the Tc^2 and higher terms, then turned into radians.
void MeanElements(double JD) {
    const double Tc = (JD - J2000) / 36525.0;
    static const double mercury[] = {-0.0192789, 6.39e-6};
    static const double venus[] = {0.0059381, -6.27e-6};
    static const double earth[] = {-0.0204411, -5.23e-6};
    static const double mars[] = {0.0094264, -1.043e-5};
    static const double jupiter[] = {-0.3060378, 5.706e-5, 4.667e-6, 5.91e-8, -3.4e-10};
    static const double saturn[] = {0.7561614, -1.6618e-4, -1.1484e-5, -1.452e-7, 8.3e-10};
    static const double uranus[] = {-0.0175083, 2.156e-5};
    static const double neptune[] = {0.0021103, -8.95e-6};
    static const double elongation[] = {-6.7352202374457519, 6.9492746836058421e-3,
                                        -3.702060118571e-5,  2.560078201452e-9,
                                        2.555243317839e-11,  -3.207663637426e-13};
    static const double latitudeArg[] = {-13.117809789650071, -7.5311878482337989e-4,
                                         -2.165750777942e-6,  -2.790392351314e-9,
                                         4.189032191814e-11,  4.474984866301e-13};
    static const double sunAnomaly[] = {-0.55281306421783094,
                                        8.7473717367324703e-5,
                                        -1.1297037031e-5,
                                        -4.77258489e-8,
                                        8.8555011e-11,
                                        4.237343e-13,
                                        -3.83508e-15,
                                        -1.039e-17,
                                        1.62e-20};
    static const double moonLongitude[] = {-5.6550460027471399, 6.901724852838049e-3,
                                           -6.073960534117e-5,  -1.024222633731e-8,
                                           2.235210987108e-10,  7.200592540556e-14};
    auto arg = [Tc](double rate, double constant, const double* c, int n) {
        return ReduceArcsec(rate * Tc + constant) + HigherPowers(Tc, c, n);
    };
    MeanArgs[0] = STR * arg(538101628.6889819, 908103.213, mercury, 2);
    MeanArgs[1] = STR * arg(210664136.4335482, 655127.236, venus, 2);
    MeanArgs[2] = STR * arg(129597742.283429, 361679.198, earth, 2);
    MeanArgs[3] = STR * arg(68905077.493988, 1279558.751, mars, 2);
    MeanArgs[4] = STR * arg(10925660.377991, 123665.42, jupiter, 5);
    MeanArgs[5] = STR * arg(4399609.855372, 180278.752, saturn, 5);
    MeanArgs[6] = STR * arg(1542481.193933, 1130597.971, uranus, 2);
    MeanArgs[7] = STR * arg(786550.320744, 1095655.149, neptune, 2);
    // Slot 8 gets no argument here; 0 makes its multiples sin 0 and cos 0 should a table name it.
    MeanArgs[8] = 0.0;
    MeanArgs[9] = STR * arg(1602961600.9939659, 1072261.2202445078, elongation, 6);
    MeanArgs[10] = STR * arg(1739527262.8437717, 335779.5141288474, latitudeArg, 6);
    MeanArgs[11] = STR * arg(129596581.0230432, 1287102.7407441526, sunAnomaly, 9);
    // The Moon's anomaly has its sixth-power coefficient as two parts, each
    // multiplied by Tc on its own.
    {
        double s = -1.755312760154e-12 * Tc + 3.452144225877e-11 * Tc;
        s = s + -2.506365935364e-8;
        s = s * Tc + -2.536291235258e-4;
        s = s * Tc + 5.2099641302735818e-2;
        s = s * Tc + 31.501359071894147;
        // s * Tc * Tc adds the Tc^2 .. Tc^6 part, left unreduced as with the other arguments.
        const double x = ReduceArcsec(1717915922.8846793 * Tc + 485868.17465825332) + s * Tc * Tc;
        MeanArgs[12] = STR * x;
    }
    // Kept in arcseconds as well, since CalcMoon adds the longitude series to it before the
    // conversion to radians.
    MoonMeanLongitude = arg(1732564372.0442266, 785939.8092105242, moonLongitude, 6);
    MeanArgs[13] = STR * MoonMeanLongitude;
}

// One sin and cos call per row; entries 1 and 2 are always written, and entries 3..N follow from
// sin(kx) = sin x cos((k-1)x) + cos x sin((k-1)x) and its cosine partner.
void SinCosMultiples(int32_t K, int32_t N, double Arg) {
    double* sn = SinMultiple[K];
    double* cs = CosMultiple[K];
    const double s1 = std::sin(Arg);
    const double c1 = std::cos(Arg);
    sn[0] = s1;
    cs[0] = c1;
    sn[1] = 2.0 * s1 * c1;
    cs[1] = c1 * c1 - s1 * s1;
    double s = sn[1], c = cs[1];
    for (int k = 3; k <= N; ++k) {
        const double t = s1 * c + c1 * s;
        c = c1 * c - s1 * s;
        s = t;
        sn[k - 1] = s;
        cs[k - 1] = c;
    }
}

void CalcMercury(double& L, double& B, double& R, double JD) {
    // All planets share the working tables, so each call replaces the multiples and sums of the
    // previous one.
    CalcPlanet(MercurySeries, L, B, R, JD);
}
void CalcVenus(double& L, double& B, double& R, double JD) {
    CalcPlanet(VenusSeries, L, B, R, JD);
}
void CalcMars(double& L, double& B, double& R, double JD) {
    CalcPlanet(MarsSeries, L, B, R, JD);
}
void CalcJupiter(double& L, double& B, double& R, double JD) {
    CalcPlanet(JupiterSeries, L, B, R, JD);
}
void CalcSaturn(double& L, double& B, double& R, double JD) {
    CalcPlanet(SaturnSeries, L, B, R, JD);
}
void CalcUranus(double& L, double& B, double& R, double JD) {
    CalcPlanet(UranusSeries, L, B, R, JD);
}
void CalcNeptune(double& L, double& B, double& R, double JD) {
    CalcPlanet(NeptuneSeries, L, B, R, JD);
}
void CalcPluto(double& L, double& B, double& R, double JD) {
    CalcPlanet(PlutoSeries, L, B, R, JD);
}

void CalcMoon(double& L, double& B, double& R, double JD) {
    // Order matters: the mean arguments must exist before FillMultiples reads them, and T must be
    // set before the sums use it.
    MeanElements(JD);
    T = (JD - J2000) / 3652500.0;
    FillMultiples(MoonLonSeries);
    SumSeries(MoonLonSeries, false);
    const double lon = SumL / 1.0e4;
    const double dist = SumR / 1.0e4;
    // The latitude set has its own harmonic limits, so its multiples are refilled; its SumSeries
    // also clears the longitude and distance sums, which is why they were copied out first.
    FillMultiples(MoonLatSeries);
    SumSeries(MoonLatSeries, false);
    const double lat = SumB / 1.0e4;
    // The Moon's longitude is the series added to its mean longitude, both in arcseconds, with no
    // folding inside the sum.
    L = Mod2PiPositive(STR * (lon + MoonMeanLongitude));
    B = Mod2Pi(STR * lat);
    R = (1.0 + STR * dist) * 0.00257356868953;
}

void CalcEarthVSOP(double& L, double& B, double& R, double JD) {
    // Tm counts Julian millennia from J2000, the time unit of both the cosine arguments and the
    // power series.
    const double Tm = (JD - J2000) / 365250.0;
    // Cosines in double, sums in extended: the sums of the long series keep
    // their last digits.
    long double sums[18];
    for (int s = 0; s < 18; ++s) {
        const double* t = EarthVsop[s].Terms;
        long double sum = 0.0L;
        for (int32_t n = EarthVsop[s].Count; n > 0; --n, t += 3)
            sum += t[0] * std::cos(t[1] + t[2] * Tm);
        sums[s] = sum;
    }
    // Sums first..first+5 are the coefficients of Tm^0..Tm^5 and are nested from Tm^5 down; at Tm
    // = 0 only sums[first] remains.
    auto series = [&sums, Tm](int first) {
        long double v = sums[first + 5];
        for (int k = 4; k >= 0; --k) v = v * Tm + sums[first + k];
        return static_cast<double>(v);
    };
    // Offsets 0, 6 and 12 pick the longitude, latitude and radius groups of the eighteen sums.
    L = Mod2PiPositive(series(0));
    B = Mod2Pi(series(6));
    R = series(12);
}

void plan404::EvaluateSeries(const TSeriesTable& set, double t10k, bool reduceLongitude,
                             double& sumL, double& sumB, double& sumR) {
    // Sets T but fills no multiples, so the caller's rows must already match the set; the shared
    // sums are overwritten before they are copied out.
    T = t10k;
    SumSeries(set, reduceLongitude);
    sumL = SumL;
    sumB = SumB;
    sumR = SumR;
}

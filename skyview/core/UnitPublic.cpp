/*
 * Defines the state shared by the frame loop, story panel and programme player, and the helpers
 * that work on it. TickTicker advances a command ticker and says whether it fires. SetStoryText
 * breaks a text into the story panel's lines. IsStepHighlighted answers the sky drawing's
 * questions against the step overlay arrays. The overlay namespace reads and writes those overlay
 * records field by field, in the programme file's byte order.
 */
#include "UnitPublic.h"

#include <algorithm>

TTicker RepeatTicker{};
TTicker ScrollTicker{};
std::array<TStatusRecord, 1> StatusStack{};
TActiveStory ActiveStory{};

std::array<TStepHighlight, StepHighlightCapacity> StepHighlights{};
std::array<TStepMark, StepMarkCapacity> StepMarks{};
std::array<TStepLine, StepLineCapacity> StepLines{};
std::array<TStepLabel, StepLabelCapacity> StepLabels{};
int32_t StepHighlightCount = 0;
int32_t StepMarkCount = 0;
int32_t StepLineCount = 0;
int32_t StepLabelCount = 0;
TSelConstFlags SelConstFlags{};

bool TickTicker(TTicker& t) {
    // Wraps instead of overflowing after years of ticks.
    t.Counter = static_cast<int32_t>(static_cast<uint32_t>(t.Counter) + 1u);
    // The counter is raised before the test, so with Period 3 and Counter 0 the ticker fires on
    // the third, sixth, ninth call.
    int32_t period = t.Period < 1 ? 1 : t.Period;
    return t.Counter % period == 0;
}

void SetStoryText(std::string_view Title, std::string_view Text, int32_t Mode, int32_t WidthPx,
                  int32_t CharPx) {
    TActiveStory& a = ActiveStory;
    a.Text = std::string(Text);
    a.Title = Title;
    for (ShortString& line : a.Lines) line = std::string_view();

    // w is the line width in characters; a CharPx of 0 gives w = 0, so both modes return with the
    // lines already emptied.
    int64_t w = CharPx > 0 ? WidthPx / CharPx : 0;
    if (Mode == 0) {
        if (w % 2 != 0) w -= 1;
        if (w < 2) return;
        int64_t length = static_cast<int64_t>(Text.size());
        // Example: WidthPx 250, CharPx 12 gives w = 20; a 45-byte text gives 45/20+1 = 3 lines
        // (bytes 0..19, 20..39, 40..44). A 40-byte text also gives 3, the last one empty.
        int64_t n = std::min<int64_t>(length / w + 1, StoryLineCapacity);
        for (int64_t i = 0; i < n; ++i) {
            int64_t from = i * w;
            a.Lines[i] = from < length ? Text.substr(from, w) : std::string_view();
        }
        a.FirstLine = 0;
        a.LineCount = static_cast<int32_t>(n);
    } else if (Mode == 1) {
        if (w < 1) return;
        // Positions p, q count from 1 as in the text's own numbering.
        int64_t length = static_cast<int64_t>(Text.size());
        int64_t p = 1;
        int32_t n = 0;
        while (p <= length) {
            int64_t end;
            if (p + w >= length) {
                end = length;
            } else {
                end = p + w; // no blank: a hard cut of w + 1 characters
                // Searches back from the farthest allowed position for a blank; the blank stays at
                // the end of its line. Example: w = 10, p = 1, blank at position 7 gives a line of
                // 7 characters, and the next line starts at 8.
                for (int64_t q = p + w; q >= p + 1; --q) {
                    if (Text[q - 1] == ' ') {
                        end = q;
                        break;
                    }
                }
            }
            // At 50 lines the rest of the text is left out of Lines, though Text still holds all
            // of it.
            if (n == StoryLineCapacity) break;
            a.Lines[n] = Text.substr(p - 1, end - p + 1);
            ++n;
            p = end + 1;
        }
        a.FirstLine = 0;
        a.LineCount = n;
    }
}

void HideStory() {
    ActiveStory.Shown = false;
}

void ResetStatus() {
    ActiveStory.Shown = false;
}

bool IsStepHighlighted(int32_t Kind, int32_t Id) {
    // The min keeps the loop inside the array even if a count exceeds its capacity.
    int32_t count = std::min<int32_t>(StepHighlightCount, StepHighlightCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const TStepHighlight& h = StepHighlights[i];
        if (h.Id == Id) {
            int32_t field = 0;
            switch (Kind) {
            case 1:
                field = h.ShowLines;
                break;
            case 2:
                field = h.ShowBayer;
                break;
            case 3:
                field = h.ShowName;
                break;
            case 4:
                field = h.ShowStarNames;
                break;
            default:
                break;
            }
            // An unknown Kind leaves field 0, so that entry gives no match and the search goes on.
            if (field > 0) return true;
        } else if (Kind == 5 && int64_t{h.Id} == int64_t{Id} + 200) {
            return true;
        }
    }
    return false;
}

void InitUnitPublic() {
    // Constellation boundaries start shown for a selection.
    SelConstFlags.ShowBoundary = 1;
}

void DoneUnitPublic() {
    ActiveStory.Text.clear();
    // shrink_to_fit also releases the buffer, not just the characters.
    ActiveStory.Text.shrink_to_fit();
}

namespace overlay {

namespace {
// Both six-field records share this order, which fixes their 24-byte layout.
template <class Flags> void ReadSix(ByteReader& r, Flags& f) {
    r.field(f.Id);
    r.field(f.ShowName);
    r.field(f.ShowLines);
    r.field(f.ShowStarNames);
    r.field(f.ShowBayer);
    r.field(f.ShowBoundary);
}
template <class Flags> void WriteSix(ByteWriter& w, const Flags& f) {
    w.field(f.Id);
    w.field(f.ShowName);
    w.field(f.ShowLines);
    w.field(f.ShowStarNames);
    w.field(f.ShowBayer);
    w.field(f.ShowBoundary);
}
} // namespace

void Read(ByteReader& r, TStepHighlight& h) {
    ReadSix(r, h);
}
void Read(ByteReader& r, TSelConstFlags& f) {
    ReadSix(r, f);
}
void Write(ByteWriter& w, const TStepHighlight& h) {
    WriteSix(w, h);
}
void Write(ByteWriter& w, const TSelConstFlags& f) {
    WriteSix(w, f);
}

void Read(ByteReader& r, TStepMark& m) {
    r.field(m.Star);
    r.field(m.WithCircle);
    r.field(m.WithText);
    r.field(m.WithName);
    r.field(m.Reserved1);
    r.field(m.Text);
    // The 256 reserved bytes are copied raw so that the record keeps its 532-byte size.
    r.bytes(m.Reserved2.data(), m.Reserved2.size());
}

void Write(ByteWriter& w, const TStepMark& m) {
    w.field(m.Star);
    w.field(m.WithCircle);
    w.field(m.WithText);
    w.field(m.WithName);
    w.field(m.Reserved1);
    w.field(m.Text);
    w.bytes(m.Reserved2.data(), m.Reserved2.size());
}

void Read(ByteReader& r, TStepLine& l) {
    r.field(l.StarA);
    r.field(l.StarB);
    r.field(l.Color);
}

void Write(ByteWriter& w, const TStepLine& l) {
    w.field(l.StarA);
    w.field(l.StarB);
    w.field(l.Color);
}

void Read(ByteReader& r, TStepLabel& l) {
    // All 20 star slots are read and written whatever Count says, keeping the 340-byte layout.
    for (int32_t& s : l.Stars) r.field(s);
    r.field(l.Count);
    r.field(l.Text);
}

void Write(ByteWriter& w, const TStepLabel& l) {
    for (int32_t s : l.Stars) w.field(s);
    w.field(l.Count);
    w.field(l.Text);
}

} // namespace overlay

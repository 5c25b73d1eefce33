/*
 * Maps numeric identifiers to fixed GB2312 texts through one constant table, which GetResStr
 * searches in order and copies out of. The table is built at compile time from string literals, so
 * it needs no start-up call and stays valid for the whole run. Identifiers are not contiguous (4
 * and 25..100 are absent), which is why lookup scans the table rather than indexing it.
 */
#include "UnitString.h"

#include <string_view>

namespace {

// Text views a string literal, so it never dangles; its length comes from the literal, and
// adjacent literals (as in entry 18) are joined into one before that.
struct TResEntry {
    int32_t Id;
    std::string_view Text;
};

// GB2312 bytes; the UTF-8 form of each text is in the comment.
constexpr TResEntry ResTable[] = {
    {1, "\xC4\xEA"},                                          // 年
    {2, "\xD4\xC2"},                                          // 月
    {3, "\xC8\xD5"},                                          // 日
    {5, "\xB7\xD6"},                                          // 分
    {6, "\xB6\xAB"},                                          // 东
    {7, "\xC4\xCF"},                                          // 南
    {8, "\xCE\xF7"},                                          // 西
    {9, "\xB1\xB1"},                                          // 北
    {10, "\xBE\xAD"},                                         // 经
    {11, "\xCE\xB3"},                                         // 纬
    {12, "\xA1\xE3"},                                         // °
    {13, "\xB8\xA9\xBD\xC7\xA3\xBA"},                         // 俯角：
    {14, "\xD1\xF6\xBD\xC7\xA3\xBA"},                         // 仰角：
    {15, "\xD5\xFD"},                                         // 正
    {16, "\xC6\xAB"},                                         // 偏
    {17, "\xCA\xB1\xBC\xE4\xC1\xF7\xB6\xAF\xA3\xAC\xB0\xB4"}, // 时间流动，按
    // 本软件要求的最低分辨率为800*600，请调整后重新运行！
    {18, "\xB1\xBE\xC8\xED\xBC\xFE\xD2\xAA\xC7\xF3\xB5\xC4\xD7\xEE\xB5\xCD\xB7\xD6\xB1\xE6\xC2\xCA"
         "\xCE\xAA"
         "800*600"
         "\xA3\xAC\xC7\xEB\xB5\xF7\xD5\xFB\xBA\xF3\xD6\xD8\xD0\xC2\xD4\xCB\xD0\xD0\xA3\xA1"},
    {19, "\xA3\xA8"},                                                  // （
    {20, "\xA3\xA9"},                                                  // ）
    {21, "\xB7\xBD\xCF\xF2\xA3\xBA"},                                  // 方向：
    {22, "\xCB\xCE\xCC\xE5"},                                          // 宋体
    {23, "\xD0\xC7\xD7\xF9"},                                          // 星座
    {24, "\xD5\xD2\xB5\xBD"},                                          // 找到
    {101, "\xB1\xBE\xD0\xC7\xD7\xF9\xC1\xC1\xD0\xC7\xC3\xFB"},         // 本星座亮星名
    {102, "\xB1\xBE\xD0\xC7\xD7\xF9\xC1\xAC\xCF\xDF"},                 // 本星座连线
    {103, "\xB1\xBE\xD0\xC7\xD7\xF9\xA6\xC1\xA6\xC2\xD0\xC7\xC3\xFB"}, // 本星座αβ星名
    {104, "\xB1\xBE\xD0\xC7\xD7\xF9\xD0\xC7\xD4\xC6\xC3\xFB"},         // 本星座星云名
    {105, "\xB1\xBE\xD0\xC7\xD7\xF9\xB1\xDF\xBF\xF2"},                 // 本星座边框
    {106, "\xB5\xD8\xC6\xBD\xCF\xDF"},                                 // 地平线
    {107, "\xB8\xA8\xD6\xFA\xCF\xDF"},                                 // 辅助线
    {108, "\xD0\xC7\xC3\xFB"},                                         // 星名
    {109, "\xD6\xD0/\xD3\xA2\xCE\xC4"},                                // 中/英文
    {110, "\xC9\xE8\xD6\xC3"},                                         // 设置
    {111, "\xB9\xDB\xD0\xC7"},                                         // 观星
    {112, "\xB2\xA5\xB7\xC5"},                                         // 播放
    {113, "\xCD\xA3\xD6\xB9"},                                         // 停止
    {114, "\xC8\xA1\xCF\xFB\xD1\xA1\xD4\xF1"},                         // 取消选择
};

} // namespace

// Linear scan of about forty entries; the first entry whose Id matches wins, so a repeated Id
// would hide its later copy. Each call returns a fresh copy of the bytes.
std::string GetResStr(int32_t Ident) {
    for (const TResEntry& e : ResTable)
        if (e.Id == Ident) return std::string(e.Text);
    // An Id with no entry, such as 4, ends here, and the caller gets empty text rather than an
    // error.
    return std::string();
}

/*
 * Checks how the bytes of an import file become UTF-8 text: which encoding is detected from marks,
 * byte patterns and the CHAR line, what the decoder returns, and which message a refused file
 * gives. Small builders turn one UTF-8 sample into the bytes of another encoding, and tables of
 * cases run through detection and decoding. Several tests carry the decoded text on into the
 * record reader or the tree converter, so that line splitting is covered along with the letters.
 * The cases hold no state between them, and need neither a scratch folder nor a vault.
 */
#include "importer/gedcom/import_text.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "i18n/text_args.hpp"
#include "importer/gedcom/gedcom_convert.hpp"
#include "importer/gedcom/gedcom_reader.hpp"
#include "text.hpp"

namespace corvane::import_text_test {
namespace {

// One small file whose letters every listed encoding holds; `{}` is the
// CHAR line.
std::string sample(std::string_view char_line) {
  std::string s = "0 HEAD\n";
  s += char_line;
  s +=
      "0 @I1@ INDI\n"
      "1 NAME Zoé /Šöß/\n"
      "1 NOTE Price 5€\n"
      "2 CONT second line\n"
      "0 TRLR\n";
  return s;
}

// The sample's UTF-8 text in an 8-bit set, letter by letter.
std::string eight_bit(std::string_view utf8, const std::map<std::string, std::string>& letters) {
  // next_char moves `i` past one whole character, so a two-byte "é" is looked up as one key. A
  // letter missing from the map is copied as its UTF-8 bytes: right for ASCII, but a new accented
  // letter in the sample needs an entry in each map.
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t at = i;
    text::next_char(utf8, i);
    std::string letter(utf8.substr(at, i - at));
    auto found = letters.find(letter);
    out += found == letters.end() ? letter : found->second;
  }
  return out;
}

// Serves the undeclared case and the ISO-8859-1 one alike, because the decoder reads both as
// Windows-1252: 80 gives "€" there, not a control character.
const std::map<std::string, std::string> cp1252 = {
    {"é", "\xE9"}, {"ö", "\xF6"}, {"ß", "\xDF"}, {"Š", "\x8A"}, {"€", "\x80"}};
// Differs from the map above in "Š" and "€" alone, the two letters that show whether LATIN9 got a
// table of its own.
const std::map<std::string, std::string> latin9 = {
    {"é", "\xE9"}, {"ö", "\xF6"}, {"ß", "\xDF"}, {"Š", "\xA6"}, {"€", "\xA4"}};
// Diacritics before their letter; "é" is not in the sample's ASCII, so the
// base letters come with the diacritic.
const std::map<std::string, std::string> ansel = {
    {"é", "\xE2" "e"}, {"ö", "\xE8" "o"}, {"ß", "\xC7"}, {"Š", "\xE9" "S"}, {"€", "\xC8"}};

std::string utf16(std::string_view utf8, bool little, bool mark) {
  std::string out;
  auto put = [&](char16_t u) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    // "A" is 41 00 in little-endian order and 00 41 in big-endian.
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  };
  // The mark passes through the same byte order as the text, so it comes out as FF FE or FE FF.
  if (mark) put(0xFEFF);
  for (char32_t c : text::to_u32(utf8)) put(static_cast<char16_t>(c));  // the sample is all BMP
  return out;
}

std::string filler_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "1 NOTE x\n";
  return s;
}

TEST(DecodeImportText, EveryEncodingGivesTheSameTextAndRecords) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string bytes;
    std::string char_line;  // as it reads after decoding
    // Set for ANSEL, whose decoder leaves "é" as "e" plus U+0301; without composing, the
    // comparison with the sample would fail.
    bool nfc = false;
  };
  const std::vector<Case> cases = {
      {"UTF-8", sample("1 CHAR UTF-8\n"), "1 CHAR UTF-8\n"},
      {"UTF-8 with a mark, declaring ANSEL", bom + sample("1 CHAR ANSEL\n"), "1 CHAR ANSEL\n"},
      {"UTF-16LE with a mark", utf16(sample("1 CHAR UNICODE\n"), true, true), "1 CHAR UNICODE\n"},
      {"UTF-16BE with a mark", utf16(sample("1 CHAR UNICODE\n"), false, true), "1 CHAR UNICODE\n"},
      {"UTF-16LE without a mark", utf16(sample("1 CHAR UNICODE\n"), true, false), "1 CHAR UNICODE\n"},
      {"cp1252 undeclared", eight_bit(sample(""), cp1252), ""},
      {"ISO-8859-1 declared", eight_bit(sample("1 CHAR ISO-8859-1\n"), cp1252), "1 CHAR ISO-8859-1\n"},
      {"LATIN9 declared", eight_bit(sample("1 CHAR LATIN9\n"), latin9), "1 CHAR LATIN9\n"},
      {"ANSEL declared", eight_bit(sample("1 CHAR ANSEL\n"), ansel), "1 CHAR ANSEL\n", true},
      {"lower-case declaration", sample("1 char utf-8\n"), "1 char utf-8\n"},
      // Line 51 is not looked at: the ANSI declaration there would fail.
      {"declaration on line 51", eight_bit(sample(filler_lines(49) + "1 CHAR ANSI\n"), cp1252),
       filler_lines(49) + "1 CHAR ANSI\n"},
  };
  // Shows first that the reader accepts the sample itself, so a failure in the loop points to the
  // decoding.
  const std::string plain = sample("");
  const auto expected_records = read_gedcom_records(plain);
  ASSERT_TRUE(expected_records);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_import_text(c.bytes);
    ASSERT_TRUE(decoded) << decoded.error().message;
    std::string got = c.nfc ? text::nfc(*decoded) : *decoded;
    EXPECT_EQ(got, sample(c.char_line));
    auto records = read_gedcom_records(got);
    ASSERT_TRUE(records) << records.error().message;
    ASSERT_EQ(records->individuals.size(), 1u);
    const GedcomNode& person = records->individuals[0];
    EXPECT_EQ(person.child("NAME")->value, "Zoé /Šöß/");
    // The CONT line is joined to its NOTE with a line feed, which needs the line structure to have
    // survived the decoding.
    EXPECT_EQ(person.child("NOTE")->value, "Price 5€\nsecond line");
  }
}

TEST(DecodeImportText, FailuresGiveTheirExactTexts) {
  // Expected messages are built from the same text entries as the real ones, so a rewording of an
  // entry does not break the test, while a changed error detail does.
  auto unreadable = [](std::string err) {
    return lookup_text_with_args("status.encoding_unreadable", {{"err", "Encoding error: " + err}});
  };
  std::string ansi = "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Ren\xE9\n";
  // UTF-16 from the helper has an even number of bytes; the extra "A" leaves half a unit at the
  // end.
  std::string odd = utf16(sample(""), true, true) + "A";
  // 00 D8 is the high surrogate D800 in little-endian order, followed by a plain "A" instead of a
  // low surrogate. The length 4 is given because the literal holds zero bytes, at which a plain C
  // string would end.
  std::string lone_surrogate = utf16("0 HEAD\n", true, true) + std::string("\x00\xD8" "A\x00", 4);
  struct Case {
    const char* name;
    std::string bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"ANSI holding E9", ansi,
       lookup_text_with_args("status.encoding_ansi_refused",
                             {{"err", "Encoding error: Invalid UTF-8 in line 4"}})},
      // Declared UTF-8, saved as Windows-1252: the line is named, as an
      // editor shows it, not a byte index; CR-only files count their CRs.
      {"UTF-8 holding cp1252", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ren\xE9 /Dupr\xE9/\n",
       unreadable("Invalid UTF-8 in line 4")},
      {"CR-only UTF-8 holding cp1252", "0 HEAD\r1 CHAR UTF-8\r0 @I1@ INDI\r1 NAME Bo /Lee/\r1 NOTE 5\x80\r",
       unreadable("Invalid UTF-8 in line 5")},
      {"UTF-16LE of odd length", odd, unreadable("Invalid UTF-16LE sequence")},
      {"unpaired surrogate", lone_surrogate, unreadable("Invalid UTF-16LE sequence")},
      {"UTF-16BE unpaired surrogate", std::string("\xFE\xFF\xDC\x00\x00" "A", 6),
       unreadable("Invalid UTF-16BE sequence")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_import_text(c.bytes);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, c.error);
  }
}

TEST(DecodeImportText, DetectionRules) {
  struct Case {
    const char* name;
    std::string bytes;
    ImportEncoding encoding;
  };
  // A declaration yields to the content when the letters are valid UTF-8: ANSEL with "é" is read
  // as UTF-8, while the all-ASCII ANSEL file keeps its declaration. In "both kinds of pair", 41 00
  // looks little-endian and 00 41 big-endian, so neither order is taken, and E9 E9 rules out
  // UTF-8.
  const std::vector<Case> cases = {
      {"empty", "", ImportEncoding::Utf8},
      {"a CHARLES line before the declaration", "0 HEAD\n1 NAME Jean CHARLES\n1 CHAR ANSEL\n",
       ImportEncoding::Ansel},
      {"CR LF lines", "0 HEAD\r\n1 CHAR LATIN1\r\n", ImportEncoding::Iso8859_1},
      {"unknown name", "0 HEAD\n1 CHAR EBCDIC\n", ImportEncoding::Utf8},
      {"declared ANSEL, valid UTF-8 with letters", "0 HEAD\n1 CHAR ANSEL\n1 NOTE é\n", ImportEncoding::Utf8},
      {"declared LATIN9, valid UTF-8 with letters", "0 HEAD\n1 CHAR LATIN9\n1 NOTE é\n", ImportEncoding::Utf8},
      {"declared UTF-16BE", "0 HEAD\n1 CHAR UTF16BE\n", ImportEncoding::Utf16Be},
      {"declared ASCII", "0 HEAD\n1 CHAR ASCII\n", ImportEncoding::Ascii},
      {"UTF-16BE without a mark", std::string("\x00" "0\x00 \x00H\x00\xE9", 8), ImportEncoding::Utf16Be},
      {"both kinds of pair", std::string("A\x00\x00" "A\xE9\xE9", 6), ImportEncoding::Iso8859_1},
      {"three bytes, not UTF-8", std::string("A\x00\xE9", 3), ImportEncoding::Iso8859_1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_import_encoding(c.bytes), c.encoding);
  }
  EXPECT_EQ(decode_import_text("").value(), "");
}

TEST(DecodeImportText, AnselAndWindows1252Tables) {
  struct Case {
    const char* name;
    std::string bytes;  // after a CHAR line
    std::string text;
  };
  // ANSEL writes diacritics before the letter and Unicode after it: E8 E5 "a" becomes "a", U+0308,
  // U+0304. The literals are split because a hex escape would otherwise swallow a following "e",
  // "a" or "b".
  const std::vector<Case> ansel_cases = {
      {"acute after its letter, not composed", "\xE2" "e", "e\u0301"},
      {"two diacritics keep their order", "\xE8\xE5" "a", "a\u0308\u0304"},
      {"diacritic at the end stands alone", "x\xE2", "x\u0301"},
      {"sharp s twice, euro", "\xC7\xCF\xC8", "ßß€"},
      {"spacing letters", "\xA1\xB1\xA5\xB5\xB9\xC3", "ŁłÆæ£©"},
      {"joiners", "\x8D\x8E\xFC\xFD", "\u200D\u200C\u200D\u200C"},
      {"comma above and hook above", "\xFE" "a\xE0" "b", "a\u0313b\u0309"},
      {"undefined bytes are their code point", "\xBE\x80", "\u00BE\u0080"},
  };
  for (const Case& c : ansel_cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_as(c.bytes, ImportEncoding::Ansel).value(), c.text);
  }
  // Every byte has a character in Windows-1252, also those it leaves unassigned.
  std::string all;
  // The counter is an int, since an unsigned char would wrap to 0 and never reach 256.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  auto decoded = decode_as(all, ImportEncoding::Iso8859_1);
  ASSERT_TRUE(decoded);
  // Counts characters, not bytes: those from 80 up take two or three bytes in UTF-8.
  EXPECT_EQ(text::char_count(*decoded), 256u);
  // 81 has no letter in Windows-1252 and comes through as U+0081 rather than as an error.
  EXPECT_EQ(decode_as("\x80\x81\x8A\x9F\xE9", ImportEncoding::Iso8859_1).value(), "€\u0081ŠŸé");
  EXPECT_EQ(decode_as("\xA4\xA6\xBC\xE9", ImportEncoding::Iso8859_15).value(), "€ŠŒé");
}

// The head of the GEDCOM 5.5 torture-test files in their classic Mac form
// (TGC55C.ged): CR alone ends each line, and the letters are ANSEL.
std::string mac_ansel_excerpt(std::string_view line_end) {
  std::string s;
  for (std::string_view line : {"0 HEAD", "1 SOUR GEDitCOM", "2 NAME GEDitCOM", "2 VERS 2.9.4", "1 DEST ANSTFILE",
                                "1 DATE 11 JAN 2001", "1 FILE TGC55C.ged",
                                "1 COPR \xC3 1997 and 2000 by H. Eichmann.", "1 GEDC", "2 VERS 5.5",
                                "2 FORM LINEAGE-LINKED", "1 LANG English", "1 CHAR ANSEL",
                                "2 VERS ANSI Z39.47-1985", "0 @I1@ INDI",
                                "1 NAME Zo\xE8" "e /M\xE8" "uller-\xE4" "N\xE2" "u\xE4" "nez/", "1 SEX F",
                                "0 TRLR"}) {
    s += line;
    s += line_end;
  }
  return s;
}

TEST(DecodeImportText, OldLineEndsAndCodePagesAreReadAsDeclared) {
  struct Case {
    const char* name;
    std::string bytes;
    ImportEncoding encoding;
    std::string full_name;  // NFC
  };
  // "Frémont Dürer Ñúñez" in DOS code page 437, a CHAR IBMPC file of an
  // older Windows program.
  const std::string ibmpc =
      "0 HEAD\r\n1 SOUR PAF\r\n1 CHAR IBMPC\r\n0 @I1@ INDI\r\n1 NAME Fr\x82mont /D\x81rer \xA5\xA3\xA4" "ez/\r\n0 TRLR\r\n";
  const std::vector<Case> cases = {
      {"ANSEL, CR alone", mac_ansel_excerpt("\r"), ImportEncoding::Ansel, "Zoë Müller-Ñúñez"},
      {"ANSEL, LF", mac_ansel_excerpt("\n"), ImportEncoding::Ansel, "Zoë Müller-Ñúñez"},
      {"ANSEL, CR LF", mac_ansel_excerpt("\r\n"), ImportEncoding::Ansel, "Zoë Müller-Ñúñez"},
      {"IBMPC", ibmpc, ImportEncoding::Cp437, "Frémont Dürer Ñúñez"},
      {"IBMPC, lower case, CR alone", "0 HEAD\r1 char ibmpc\r0 @I1@ INDI\r1 NAME Fr\x82mont\r0 TRLR\r",
       ImportEncoding::Cp437, "Frémont"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detect_import_encoding(c.bytes), c.encoding);
    auto decoded = decode_import_text(c.bytes);
    ASSERT_TRUE(decoded) << decoded.error().message;
    // Through the importer row's conversion, which splits the lines.
    auto converted = convert_gedcom_text(text::nfc(*decoded));
    ASSERT_TRUE(converted) << converted.error().message;
    // Guards the begin() below, and shows that the line ends were split: exactly one INDI became a
    // person.
    ASSERT_EQ(converted->tree.persons.size(), 1u);
    EXPECT_EQ(converted->tree.persons.begin()->second.name.full, c.full_name);
  }
  // CR-only lines count as lines: a declaration on the 51st is not seen.
  std::string late = "0 HEAD\r";
  for (int i = 0; i < 49; ++i) late += "1 NOTE x\r";
  late += "1 CHAR ANSEL\r1 NOTE \xE2" "e\r";
  EXPECT_EQ(detect_import_encoding(late), ImportEncoding::Iso8859_1);
  // A file declared IBMPC whose letters are valid UTF-8 is read as UTF-8.
  EXPECT_EQ(detect_import_encoding("0 HEAD\n1 CHAR IBMPC\n1 NOTE é\n"), ImportEncoding::Utf8);
}

// CHAR ANSI holding Windows letters stays refused, but the text says how
// to get the file in.
TEST(DecodeImportText, AnAnsiFileWithWindowsLettersSaysHowToReadIt) {
  const std::string ansi = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME Ren\xE9 /Fr\xE9mont/\r\n0 TRLR\r\n";
  auto decoded = decode_import_text(ansi);
  ASSERT_FALSE(decoded);
  const std::string& message = decoded.error().message;
  // The message has to stay on one line, though it holds both the advice and the error detail.
  EXPECT_EQ(message.find('\n'), std::string::npos);
  EXPECT_NE(message.find("\"1 CHAR ISO-8859-1\""), std::string::npos) << message;
  EXPECT_NE(message.find("Invalid UTF-8 in line 4"), std::string::npos) << message;
  // The change it names reads the file.
  std::string fixed = ansi;
  // Replaces the first "ANSI", the one in the CHAR line; the bytes of the names stay as they were,
  // and E9 now reads as "é".
  fixed.replace(fixed.find("ANSI"), 4, "ISO-8859-1");
  auto read = decode_import_text(fixed);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_NE(read->find("René /Frémont/"), std::string::npos);
}

TEST(GedcomLineLevel, ReadsTheLeadingNumber) {
  struct Case {
    std::string line;
    std::optional<std::uint8_t> level;
  };
  // Leading spaces and tabs are skipped and a single plus is accepted. The digits must end at a
  // space or at the end of the line, so "7" counts but "1a X" and "1\tNAME" do not. 255 is the
  // largest level the 8-bit result holds; 256 gives no level instead of wrapping to 0.
  const std::vector<Case> cases = {
      {"0 HEAD", 0},     {"  2 DATE 1900", 2}, {"\t\t3 X", 3}, {"+1 NAME", 1},   {"255 X", 255},
      {"7", 7},          {"256 X", std::nullopt}, {"-1 X", std::nullopt}, {"A X", std::nullopt},
      {"", std::nullopt}, {"1\tNAME", std::nullopt}, {"+ X", std::nullopt}, {"++1 X", std::nullopt},
      {"1a X", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(gedcom_line_level(c.line), c.level);
  }
}

}  // namespace
}  // namespace corvane::import_text_test

// One table of typed dates in five languages, each checked through every
// reader: the parsed form, the stored form, the year, an overlap, the GEDCOM
// value, the display in English and Polish and the calendar resolution. The
// same rows then serve two properties of the stored form.
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "dates/custom.hpp"
#include "dates/historical.hpp"
#include "dates/comparison.hpp"
#include "dates/display.hpp"
#include "dates/gedcom_value.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "dates_test_support.hpp"

namespace corvane::dates_table_test {
namespace {

// Lies far outside the 32-bit range of date_text_year, so it cannot be mistaken for a year that
// was read. Zero would not do, since the row "-0" really has the year 0.
constexpr std::int64_t kNone = INT64_MIN;

// One typed text with the answer of each reader. Rows are filled by position, and several
// neighbouring fields have the same type, so swapping two of them still compiles and shows only as
// failing comparisons. A new field in the middle has to be added at the same place in each row.
struct Row {
  // Passed to the readers exactly as it stands, including outer spaces: "   1850" must parse and
  // be stored like "1850". The empty text is a row too, and must come through as text without a
  // date.
  const char* input;
  // Written the way describe prints it. A year given once serves both ends, so "between May and
  // June 1850" is "Between 1850-05 | 1850-06". Free text is just "Text", without its content.
  // "Exact" does not promise a clean date: "32 maja 1850" is Exact with the typed words kept,
  // while "5 viii 1850" is Text because Roman months are read in capitals only.
  const char* parsed;    // kind, then the date text(s), "|" between two
  // Understood dates become year-month-day with a fixed English keyword, whatever the language
  // typed: "przed 5 maja 1850" is stored as "BEF 1850-05-05". Anything else keeps its wording, as
  // "5 maja 1850 r." does. A dash makes a range only when the ends go upwards: "1800-1810" becomes
  // "FROM 1800 TO 1810", but "1810–1800" stays as typed.
  const char* stored;    // normalize_date_text
  // For a range this is the first year, 1769 for "BET 1769 AND 1770", and a year marked BC is
  // negative. Double years give the later one: "1750/51" is 1751 and "1799/00" is 1800. In free
  // text a short number is not enough: "Wielkanoc 850" has no year, while "Wielkanoc 0850" has
  // 850.
  std::int64_t year;     // date_text_year, kNone when there is none
  // Often coarser or finer than the input, or just outside its range, so that the edges are
  // tested: "BEF 1850" is paired with 1849, 1850 and 1851 in different rows.
  const char* other;     // a second date text ...
  // Limits are inclusive, so "BEF 1850" may overlap "1850" but not "1851". "ABT 1850" does not
  // reach into 1851. A text with no year cannot be ruled out, so "no date" overlaps "1850". Ends
  // in the wrong order still span the years between them: "BET 1810 AND 1800" overlaps "1805".
  bool overlaps;         // ... and whether the two may overlap
  // Only dates with a usable month are rewritten: "1850-03" gives "MAR 1850", but "1850-13" passes
  // through. The day loses its leading zero, and the year does too once a month stands before it:
  // "0850-03-05" gives "5 MAR 850", while a lone "0850" keeps its zero. The length of the month is
  // not checked, so "1850-02-31" gives "31 FEB 1850".
  const char* gedcom;    // gedcom_date_value of the stored form
  // A date without a qualifier is shown as typed, so "12.03.1850" stays that way. With a qualifier
  // or a range the keyword is put into the language of the display and the date appears in its
  // stored form: "przed 5 maja 1850" shows as "before 1850-05-05".
  const char* english;   // display_imprecise_date in English
  // Differs from the English only in the words around the dates. Free text is not translated, so
  // "about the spring of 1850" becomes "ok. the spring of 1850".
  const char* polish;    // the same in Polish
  // Numbers are not padded, and 0 stands for a month or day that is not known: "marca 1750/51" is
  // "DoubleDated 1751-3-0". The date can fall outside the year that was typed: the Sunday before
  // New Year 1751 is 1750-12-27, although the year field of that row is 1751. Christmas 1582 is a
  // Julian feast and Christmas 1583 is not.
  const char* resolved;  // resolve_calendar_date: "Kind Y-M-D", empty when none
};

// Rows that use the vault calendar of fixtures/calendar/calendar.toml
// (months Thaw and Frost, era AE from 1000, named days Lights and Feast of
// Lights) run with that calendar installed, like every other row.
const Row kRows[] = {
{"1850", "Exact 1850", "1850", 1850, "1850-03-12", true, "1850", "1850", "1850", ""},
{"0850", "Exact 0850", "0850", 850, "850", true, "850", "0850", "0850", ""},
{"850", "Exact 850", "850", 850, "0850", true, "850", "850", "850", ""},
{"-500", "Exact -500", "-500", -500, "-500", true, "-500", "-500", "-500", ""},
{"-0", "Exact -0", "-0", 0, "0", true, "-0", "-0", "-0", ""},
{"12345", "Text", "12345", kNone, "12345", true, "12345", "12345", "12345", ""},
{"1850-03", "Exact 1850-03", "1850-03", 1850, "1850-04-01", false, "MAR 1850", "1850-03", "1850-03", ""},
{"1850-03-12", "Exact 1850-03-12", "1850-03-12", 1850, "1850", true, "12 MAR 1850", "1850-03-12", "1850-03-12", ""},
{"1850-02-31", "Exact 1850-02-31", "1850-02-31", 1850, "1850-02", true, "31 FEB 1850", "1850-02-31", "1850-02-31", ""},
{"12.03.1850", "Exact 1850-03-12", "1850-03-12", 1850, "1850-03-12", true, "12 MAR 1850", "12.03.1850", "12.03.1850", ""},
{"1850.3.12", "Exact 1850-03-12", "1850-03-12", 1850, "1850-03-13", false, "12 MAR 1850", "1850.3.12", "1850.3.12", ""},
{"1850/3", "Exact 1850-03", "1850-03", 1850, "1850-03", true, "MAR 1850", "1850/3", "1850/3", ""},
{"3/1850", "Exact 1850-03", "1850-03", 1850, "1850-04", false, "MAR 1850", "3/1850", "3/1850", ""},
{"1850-3-5", "Exact 1850-03-05", "1850-03-05", 1850, "1850-03-05", true, "5 MAR 1850", "1850-3-5", "1850-3-5", ""},
{"1850-13", "Exact 1850-13", "1850-13", 1850, "1850", true, "1850-13", "1850-13", "1850-13", ""},
{"12.3", "Text", "12.3", kNone, "1850", true, "12.3", "12.3", "12.3", ""},
{"1.2.3.4", "Text", "1.2.3.4", kNone, "1850", true, "1.2.3.4", "1.2.3.4", "1.2.3.4", ""},
{"12.03.50", "Text", "12.03.50", kNone, "1850", true, "12.03.50", "12.03.50", "12.03.50", ""},
{"   1850", "Exact 1850", "1850", 1850, "1850", true, "1850", "1850", "1850", ""},
{"1850   ", "Exact 1850", "1850", 1850, "1851", false, "1850", "1850", "1850", ""},
{"5 maja 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "5 maja 1850", "5 maja 1850", ""},
{"5 Maja 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-06", false, "5 MAY 1850", "5 Maja 1850", "5 Maja 1850", ""},
{"5. Mai 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "5. Mai 1850", "5. Mai 1850", ""},
{"5 de mayo de 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "5 de mayo de 1850", "5 de mayo de 1850", ""},
{"5 mai 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05", true, "5 MAY 1850", "5 mai 1850", "5 mai 1850", ""},
{"5 mars 1850", "Exact 1850-03-05", "1850-03-05", 1850, "1850-03", true, "5 MAR 1850", "5 mars 1850", "5 mars 1850", ""},
{"12 März 1850", "Exact 1850-03-12", "1850-03-12", 1850, "1850-03-12", true, "12 MAR 1850", "12 März 1850", "12 März 1850", ""},
{"12 märz 1850", "Exact 1850-03-12", "1850-03-12", 1850, "1850", true, "12 MAR 1850", "12 märz 1850", "12 märz 1850", ""},
{"12 Marz 1850", "Text", "12 Marz 1850", 1850, "1850", true, "12 Marz 1850", "12 Marz 1850", "12 Marz 1850", ""},
{"maja 1850", "Exact 1850-05", "1850-05", 1850, "1850-05", true, "MAY 1850", "maja 1850", "maja 1850", ""},
{"V 1850", "Exact 1850-05", "1850-05", 1850, "1850-05", true, "MAY 1850", "V 1850", "V 1850", ""},
{"5 V 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "5 V 1850", "5 V 1850", ""},
{"5 VIII. 1850", "Exact 1850-08-05", "1850-08-05", 1850, "1850-08-05", true, "5 AUG 1850", "5 VIII. 1850", "5 VIII. 1850", ""},
{"VIII 1850", "Exact 1850-08", "1850-08", 1850, "1850-09", false, "AUG 1850", "VIII 1850", "VIII 1850", ""},
{"5 viii 1850", "Text", "5 viii 1850", 1850, "1850", true, "5 viii 1850", "5 viii 1850", "5 viii 1850", ""},
{"maj 1850", "Exact 1850-05", "1850-05", 1850, "1850-05", true, "MAY 1850", "maj 1850", "maj 1850", ""},
{"Październik 1850", "Exact 1850-10", "1850-10", 1850, "1850-10", true, "OCT 1850", "Październik 1850", "Październik 1850", ""},
{"15 października 1850", "Exact 1850-10-15", "1850-10-15", 1850, "1850-10-15", true, "15 OCT 1850", "15 października 1850", "15 października 1850", ""},
{"3 września 1850", "Exact 1850-09-03", "1850-09-03", 1850, "1850-09-03", true, "3 SEP 1850", "3 września 1850", "3 września 1850", ""},
{"1 stycznia 1850", "Exact 1850-01-01", "1850-01-01", 1850, "1850-01-01", true, "1 JAN 1850", "1 stycznia 1850", "1 stycznia 1850", ""},
{"Styczeń 1850", "Exact 1850-01", "1850-01", 1850, "1850", true, "JAN 1850", "Styczeń 1850", "Styczeń 1850", ""},
{"STY 1850", "Exact 1850-01", "1850-01", 1850, "1850-01", true, "JAN 1850", "STY 1850", "STY 1850", ""},
{"MAR 1850", "Exact 1850-03", "1850-03", 1850, "1850-03", true, "MAR 1850", "MAR 1850", "MAR 1850", ""},
{"5 MAR 1850", "Exact 1850-03-05", "1850-03-05", 1850, "1850-03-05", true, "5 MAR 1850", "5 MAR 1850", "5 MAR 1850", ""},
{"5 MAR. 1850", "Exact 1850-03-05", "1850-03-05", 1850, "1850-03-05", true, "5 MAR 1850", "5 MAR. 1850", "5 MAR. 1850", ""},
{"March 1850", "Exact 1850-03", "1850-03", 1850, "1850", true, "MAR 1850", "March 1850", "March 1850", ""},
{"5 March 1850", "Exact 1850-03-05", "1850-03-05", 1850, "1850-03-05", true, "5 MAR 1850", "5 March 1850", "5 March 1850", ""},
{"SEPTEMBER. 1850", "Exact 1850-09", "1850-09", 1850, "1850-09", true, "SEP 1850", "SEPTEMBER. 1850", "SEPTEMBER. 1850", ""},
{"sept 1850", "Text", "sept 1850", 1850, "1850", true, "sept 1850", "sept 1850", "sept 1850", ""},
{"5 Januar 1850", "Exact 1850-01-05", "1850-01-05", 1850, "1850-01-05", true, "5 JAN 1850", "5 Januar 1850", "5 Januar 1850", ""},
{"Juli 1850", "Exact 1850-07", "1850-07", 1850, "1850-07", true, "JUL 1850", "Juli 1850", "Juli 1850", ""},
{"3. Dezember 1850", "Exact 1850-12-03", "1850-12-03", 1850, "1850-12-03", true, "3 DEC 1850", "3. Dezember 1850", "3. Dezember 1850", ""},
{"14 juillet 1789", "Exact 1789-07-14", "1789-07-14", 1789, "1789-07-14", true, "14 JUL 1789", "14 juillet 1789", "14 juillet 1789", ""},
{"1er janvier 1850", "Text", "1er janvier 1850", 1850, "1850", true, "1er janvier 1850", "1er janvier 1850", "1er janvier 1850", ""},
{"Août 1850", "Exact 1850-08", "1850-08", 1850, "1850-08", true, "AUG 1850", "Août 1850", "Août 1850", ""},
{"25 décembre 1850", "Exact 1850-12-25", "1850-12-25", 1850, "1850-12-25", true, "25 DEC 1850", "25 décembre 1850", "25 décembre 1850", ""},
{"25 de diciembre de 1850", "Exact 1850-12-25", "1850-12-25", 1850, "1850-12-25", true, "25 DEC 1850", "25 de diciembre de 1850", "25 de diciembre de 1850", ""},
{"diciembre de 1850", "Exact 1850-12", "1850-12", 1850, "1850-12", true, "DEC 1850", "diciembre de 1850", "diciembre de 1850", ""},
{"Enero 1850", "Exact 1850-01", "1850-01", 1850, "1850-01", true, "JAN 1850", "Enero 1850", "Enero 1850", ""},
{"5 maja 1850 r.", "Exact 5 maja 1850 r.", "5 maja 1850 r.", 1850, "1850", true, "5 maja 1850 r.", "5 maja 1850 r.", "5 maja 1850 r.", ""},
{"5 maja 1850 roku", "Exact 5 maja 1850 roku", "5 maja 1850 roku", 1850, "1850", true, "5 maja 1850 roku", "5 maja 1850 roku", "5 maja 1850 roku", ""},
{"+5 maja 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "+5 maja 1850", "+5 maja 1850", ""},
{"005 maja 1850", "Exact 1850-05-05", "1850-05-05", 1850, "1850-05-05", true, "5 MAY 1850", "005 maja 1850", "005 maja 1850", ""},
{"32 maja 1850", "Exact 32 maja 1850", "32 maja 1850", 1850, "1850", true, "32 maja 1850", "32 maja 1850", "32 maja 1850", ""},
{"ca. 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"c. 1850", "About 1850", "ABT 1850", 1850, "1851", false, "ABT 1850", "about 1850", "ok. 1850", ""},
{"~1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"~ 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"Abt 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"ABT 1850", "About 1850", "ABT 1850", 1850, "1851", false, "ABT 1850", "about 1850", "ok. 1850", ""},
{"abt. 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"about 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"circa 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"ok. 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"około 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"um 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"etwa 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"vers 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"env. 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"environ 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"hacia 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"aprox. 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"aproximadamente 1850", "About 1850", "ABT 1850", 1850, "1850", true, "ABT 1850", "about 1850", "ok. 1850", ""},
{"EST 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"est. 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"estimated 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"szac. 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"szacunkowo 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"geschätzt 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"gesch. 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"estimé 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"estimado 1850", "Estimated 1850", "EST 1850", 1850, "1850", true, "EST 1850", "est. 1850", "szac. 1850", ""},
{"CAL 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"calc. 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"wyl. 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"wyliczono 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"berechnet 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"ber. 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"calculé 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"calculado 1850", "Calculated 1850", "CAL 1850", 1850, "1850", true, "CAL 1850", "calc. 1850", "wyl. 1850", ""},
{"BEF 1850", "Before 1850", "BEF 1850", 1850, "1851", false, "BEF 1850", "before 1850", "przed 1850", ""},
{"before 1850", "Before 1850", "BEF 1850", 1850, "1849", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"przed 1850", "Before 1850", "BEF 1850", 1850, "1850", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"przed 5 maja 1850", "Before 1850-05-05", "BEF 1850-05-05", 1850, "1850", true, "BEF 5 MAY 1850", "before 1850-05-05", "przed 1850-05-05", ""},
{"vor 1850", "Before 1850", "BEF 1850", 1850, "1850", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"avant 1850", "Before 1850", "BEF 1850", 1850, "1850", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"antes de 1850", "Before 1850", "BEF 1850", 1850, "1850", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"antes 1850", "Before 1850", "BEF 1850", 1850, "1850", true, "BEF 1850", "before 1850", "przed 1850", ""},
{"AFT 1850", "After 1850", "AFT 1850", 1850, "1849", false, "AFT 1850", "after 1850", "po 1850", ""},
{"after 1850", "After 1850", "AFT 1850", 1850, "1851", true, "AFT 1850", "after 1850", "po 1850", ""},
{"po 1850", "After 1850", "AFT 1850", 1850, "1850", true, "AFT 1850", "after 1850", "po 1850", ""},
{"nach 1850", "After 1850", "AFT 1850", 1850, "1850", true, "AFT 1850", "after 1850", "po 1850", ""},
{"après 1850", "After 1850", "AFT 1850", 1850, "1850", true, "AFT 1850", "after 1850", "po 1850", ""},
{"después de 1850", "After 1850", "AFT 1850", 1850, "1850", true, "AFT 1850", "after 1850", "po 1850", ""},
{"después 1850", "After 1850", "AFT 1850", 1850, "1850", true, "AFT 1850", "after 1850", "po 1850", ""},
{"BEF 1849", "Before 1849", "BEF 1849", 1849, "1850", false, "BEF 1849", "before 1849", "przed 1849", ""},
{"AFT 1851", "After 1851", "AFT 1851", 1851, "1850", false, "AFT 1851", "after 1851", "po 1851", ""},
{"BET 1769 AND 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1771", false, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"between 1769 and 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1770", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"bet. 1769 and 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1768", false, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"między 1769 a 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1769", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"pomiędzy 1769 i 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1770", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"zwischen 1769 und 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1769", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"entre 1769 et 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1769", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"entre 1769 y 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1769", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"entre 1769 e 1770", "Between 1769 | 1770", "BET 1769 AND 1770", 1769, "1769", true, "BET 1769 AND 1770", "between 1769 and 1770", "między 1769 a 1770", ""},
{"BET 1810 AND 1800", "Between 1810 | 1800", "BET 1810 AND 1800", 1810, "1805", true, "BET 1810 AND 1800", "between 1810 and 1800", "między 1810 a 1800", ""},
{"between May and June 1850", "Between 1850-05 | 1850-06", "BET 1850-05 AND 1850-06", 1850, "1850-07", true, "BET MAY 1850 AND JUN 1850", "between 1850-05 and 1850-06", "między 1850-05 a 1850-06", ""},
{"between 5 May and 10 June 1850", "Between 1850-05-05 | 1850-06-10", "BET 1850-05-05 AND 1850-06-10", 1850, "1850-05", true, "BET 5 MAY 1850 AND 10 JUN 1850", "between 1850-05-05 and 1850-06-10", "między 1850-05-05 a 1850-06-10", ""},
{"między 5 I 1850 i 7 I 1850", "Between 1850-01-05 | 1850-01-07", "BET 1850-01-05 AND 1850-01-07", 1850, "1850-01-06", true, "BET 5 JAN 1850 AND 7 JAN 1850", "between 1850-01-05 and 1850-01-07", "między 1850-01-05 a 1850-01-07", ""},
{"między 5 maja a 7 czerwca 1850", "Between 1850-05-05 | 1850-06-07", "BET 1850-05-05 AND 1850-06-07", 1850, "1850", true, "BET 5 MAY 1850 AND 7 JUN 1850", "between 1850-05-05 and 1850-06-07", "między 1850-05-05 a 1850-06-07", ""},
{"zwischen 1769 und", "Text", "zwischen 1769 und", 1769, "1769", true, "zwischen 1769 und", "zwischen 1769 und", "zwischen 1769 und", ""},
{"between 1769", "Text", "between 1769", 1769, "1769", true, "between 1769", "between 1769", "between 1769", ""},
{"between no date and 1770", "Text", "between no date and 1770", 1770, "1600", false, "between no date and 1770", "between no date and 1770", "between no date and 1770", ""},
{"FROM 1800 TO 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1805", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"from 1800 to 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1811", false, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"from 1800 until 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1799", false, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"od 1800 do 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"von 1800 bis 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1810", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"de 1800 à 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"du 1800 au 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"depuis 1800 jusqu'à 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"desde 1800 hasta 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"from 1800", "From 1800", "FROM 1800", 1800, "1799", false, "FROM 1800", "from 1800", "od 1800", ""},
{"FROM 1800", "From 1800", "FROM 1800", 1800, "1900", true, "FROM 1800", "from 1800", "od 1800", ""},
{"od 1800", "From 1800", "FROM 1800", 1800, "1800", true, "FROM 1800", "from 1800", "od 1800", ""},
{"von 1800", "From 1800", "FROM 1800", 1800, "1800", true, "FROM 1800", "from 1800", "od 1800", ""},
{"ab 1800", "From 1800", "FROM 1800", 1800, "1800", true, "FROM 1800", "from 1800", "od 1800", ""},
{"depuis 1800", "From 1800", "FROM 1800", 1800, "1800", true, "FROM 1800", "from 1800", "od 1800", ""},
{"desde 1800", "From 1800", "FROM 1800", 1800, "1800", true, "FROM 1800", "from 1800", "od 1800", ""},
{"de mayo de 1850", "From 1850-05", "FROM 1850-05", 1850, "1850-05", true, "FROM MAY 1850", "from 1850-05", "od 1850-05", ""},
{"to 1810", "To 1810", "TO 1810", 1810, "1811", false, "TO 1810", "to 1810", "do 1810", ""},
{"TO 1810", "To 1810", "TO 1810", 1810, "1700", true, "TO 1810", "to 1810", "do 1810", ""},
{"do 1810", "To 1810", "TO 1810", 1810, "1810", true, "TO 1810", "to 1810", "do 1810", ""},
{"bis 1810", "To 1810", "TO 1810", 1810, "1810", true, "TO 1810", "to 1810", "do 1810", ""},
{"jusqu'à 1810", "To 1810", "TO 1810", 1810, "1810", true, "TO 1810", "to 1810", "do 1810", ""},
{"hasta 1810", "To 1810", "TO 1810", 1810, "1810", true, "TO 1810", "to 1810", "do 1810", ""},
{"until 1810", "To 1810", "TO 1810", 1810, "1810", true, "TO 1810", "to 1810", "do 1810", ""},
{"1800–1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1805", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"1800 - 1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1800", true, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"1800-1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1811", false, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"1800—1810", "FromTo 1800 | 1810", "FROM 1800 TO 1810", 1800, "1799", false, "FROM 1800 TO 1810", "from 1800 to 1810", "od 1800 do 1810", ""},
{"1850–1850", "FromTo 1850 | 1850", "FROM 1850 TO 1850", 1850, "1850", true, "FROM 1850 TO 1850", "from 1850 to 1850", "od 1850 do 1850", ""},
{"1850-03–1850-05", "FromTo 1850-03 | 1850-05", "FROM 1850-03 TO 1850-05", 1850, "1850", true, "FROM MAR 1850 TO MAY 1850", "from 1850-03 to 1850-05", "od 1850-03 do 1850-05", ""},
{"1810–1800", "Exact 1810–1800", "1810–1800", 1810, "1805", false, "1810–1800", "1810–1800", "1810–1800", ""},
{"5–10 May 1850", "Exact 5–10 May 1850", "5–10 May 1850", 1850, "1850", true, "5–10 May 1850", "5–10 May 1850", "5–10 May 1850", ""},
{"1850-03-12–1850-03-11", "Exact 1850-03-12–1850-03-11", "1850-03-12–1850-03-11", 1850, "1850", true, "1850-03-12–1850-03-11", "1850-03-12–1850-03-11", "1850-03-12–1850-03-11", ""},
{"850 BC", "Exact 850 BC", "850 BC", -850, "-850", true, "850 BC", "850 BC", "850 BC", ""},
{"850 BCE", "Exact 850 BCE", "850 BCE", -850, "850", false, "850 BCE", "850 BCE", "850 BCE", ""},
{"p. n. e. 850", "Exact p. n. e. 850", "p. n. e. 850", -850, "-850", true, "p. n. e. 850", "p. n. e. 850", "p. n. e. 850", ""},
{"p.n.e. 850", "Exact p.n.e. 850", "p.n.e. 850", -850, "-850", true, "p.n.e. 850", "p.n.e. 850", "p.n.e. 850", ""},
{"AD 850", "Exact AD 850", "AD 850", 850, "850", true, "AD 850", "AD 850", "AD 850", ""},
{"850 to 900", "Exact 850 to 900", "850 to 900", 850, "875", false, "850 to 900", "850 to 900", "850 to 900", ""},
{"1850 and 1860", "Exact 1850 and 1860", "1850 and 1860", 1850, "1855", false, "1850 and 1860", "1850 and 1860", "1850 and 1860", ""},
{"May 5, 1850", "Exact May 5, 1850", "May 5, 1850", 1850, "1850-05-05", true, "May 5, 1850", "May 5, 1850", "May 5, 1850", ""},
{"1850?", "Exact 1850?", "1850?", 1850, "1850", true, "1850?", "1850?", "1850?", ""},
{"1850 r.", "Exact 1850 r.", "1850 r.", 1850, "1850", true, "1850 r.", "1850 r.", "1850 r.", ""},
{"the spring of 1850", "Text", "the spring of 1850", 1850, "1850", true, "the spring of 1850", "the spring of 1850", "the spring of 1850", ""},
{"winter 1850", "Text", "winter 1850", 1850, "1850", true, "winter 1850", "winter 1850", "winter 1850", ""},
{"about the spring of 1850", "About the spring of 1850", "ABT the spring of 1850", 1850, "1850", true, "ABT the spring of 1850", "about the spring of 1850", "ok. the spring of 1850", ""},
{"no date", "Text", "no date", kNone, "1850", true, "no date", "no date", "no date", ""},
{"unknown", "Text", "unknown", kNone, "1850", true, "unknown", "unknown", "unknown", ""},
{"", "Text", "", kNone, "1850", true, "", "", "", ""},
{"about", "Text", "about", kNone, "1850", true, "about", "about", "about", ""},
{"from", "Text", "from", kNone, "1850", true, "from", "from", "from", ""},
{"March 15", "Text", "March 15", kNone, "1850", true, "March 15", "March 15", "March 15", ""},
{"March 15 AD", "Exact March 15 AD", "March 15 AD", 15, "15", true, "March 15 AD", "March 15 AD", "March 15 AD", ""},
{"15 March 850", "Exact 15 March 850", "15 March 850", 850, "850", true, "15 March 850", "15 March 850", "15 March 850", ""},
{"dominica in albis 1750", "Text", "dominica in albis 1750", 1750, "1750", true, "dominica in albis 1750", "dominica in albis 1750", "dominica in albis 1750", "MovableFeast 1750-4-5"},
{"Dominica in Albis 1750", "Text", "Dominica in Albis 1750", 1750, "1750", true, "Dominica in Albis 1750", "Dominica in Albis 1750", "Dominica in Albis 1750", "MovableFeast 1750-4-5"},
{"in albis 1750", "Text", "in albis 1750", 1750, "1750", true, "in albis 1750", "in albis 1750", "in albis 1750", "MovableFeast 1750-4-5"},
{"w Wielkanoc 1750", "Text", "w Wielkanoc 1750", 1750, "1750", true, "w Wielkanoc 1750", "w Wielkanoc 1750", "w Wielkanoc 1750", "MovableFeast 1750-3-29"},
{"Wielkanoc 1750", "Text", "Wielkanoc 1750", 1750, "1750", true, "Wielkanoc 1750", "Wielkanoc 1750", "Wielkanoc 1750", "MovableFeast 1750-3-29"},
{"Wielkanoc", "Text", "Wielkanoc", kNone, "1750", true, "Wielkanoc", "Wielkanoc", "Wielkanoc", ""},
{"Wielkanoc 850", "Text", "Wielkanoc 850", kNone, "850", true, "Wielkanoc 850", "Wielkanoc 850", "Wielkanoc 850", ""},
{"Wielkanoc 0850", "Text", "Wielkanoc 0850", 850, "850", true, "Wielkanoc 0850", "Wielkanoc 0850", "Wielkanoc 0850", "JulianFeast 850-4-6"},
{"pascha", "Text", "pascha", kNone, "1750", true, "pascha", "pascha", "pascha", ""},
{"niedziela po Wielkanocy 1750", "Text", "niedziela po Wielkanocy 1750", 1750, "1750", true, "niedziela po Wielkanocy 1750", "niedziela po Wielkanocy 1750", "niedziela po Wielkanocy 1750", "MovableFeast 1750-4-5"},
{"feria secunda post Pascha 1750", "Text", "feria secunda post Pascha 1750", 1750, "1750", true, "feria secunda post Pascha 1750", "feria secunda post Pascha 1750", "feria secunda post Pascha 1750", "MovableFeast 1750-3-30"},
{"feria prima post Pascha 1750", "Text", "feria prima post Pascha 1750", 1750, "1750", true, "feria prima post Pascha 1750", "feria prima post Pascha 1750", "feria prima post Pascha 1750", ""},
{"dominica tertia post Pentecosten 1750", "Text", "dominica tertia post Pentecosten 1750", 1750, "1750", true, "dominica tertia post Pentecosten 1750", "dominica tertia post Pentecosten 1750", "dominica tertia post Pentecosten 1750", "MovableFeast 1750-6-7"},
{"niedziela przed Bożym Narodzeniem 1750", "Text", "niedziela przed Bożym Narodzeniem 1750", 1750, "1750", true, "niedziela przed Bożym Narodzeniem 1750", "niedziela przed Bożym Narodzeniem 1750", "niedziela przed Bożym Narodzeniem 1750", "FixedFeast 1750-12-20"},
{"niedziela po Wielkanocy 1500", "Text", "niedziela po Wielkanocy 1500", 1500, "1500", true, "niedziela po Wielkanocy 1500", "niedziela po Wielkanocy 1500", "niedziela po Wielkanocy 1500", "JulianFeast 1500-4-26"},
{"po Wielkanocy 1750", "Text", "po Wielkanocy 1750", 1750, "1750", true, "po Wielkanocy 1750", "po Wielkanocy 1750", "po Wielkanocy 1750", ""},
{"3 po Wielkanocy 1750", "Text", "3 po Wielkanocy 1750", 1750, "1750", true, "3 po Wielkanocy 1750", "3 po Wielkanocy 1750", "3 po Wielkanocy 1750", ""},
{"niedziela 2 po Wielkanocy 1750", "Text", "niedziela 2 po Wielkanocy 1750", 1750, "1750", true, "niedziela 2 po Wielkanocy 1750", "niedziela 2 po Wielkanocy 1750", "niedziela 2 po Wielkanocy 1750", "MovableFeast 1750-4-12"},
{"2 niedziela po Wielkanocy 1750", "Text", "2 niedziela po Wielkanocy 1750", 1750, "1750", true, "2 niedziela po Wielkanocy 1750", "2 niedziela po Wielkanocy 1750", "2 niedziela po Wielkanocy 1750", "MovableFeast 1750-4-5"},
{"Św. Jana Chrzciciela 1750", "Text", "Św. Jana Chrzciciela 1750", 1750, "1750", true, "Św. Jana Chrzciciela 1750", "Św. Jana Chrzciciela 1750", "Św. Jana Chrzciciela 1750", "FixedFeast 1750-6-24"},
{"in festo Sancti Martini 1750", "Text", "in festo Sancti Martini 1750", 1750, "1750", true, "in festo Sancti Martini 1750", "in festo Sancti Martini 1750", "in festo Sancti Martini 1750", "FixedFeast 1750-11-11"},
{"Boże Narodzenie 1582", "Text", "Boże Narodzenie 1582", 1582, "1582", true, "Boże Narodzenie 1582", "Boże Narodzenie 1582", "Boże Narodzenie 1582", "JulianFeast 1582-12-25"},
{"Boże Narodzenie 1583", "Text", "Boże Narodzenie 1583", 1583, "1583", true, "Boże Narodzenie 1583", "Boże Narodzenie 1583", "Boże Narodzenie 1583", "FixedFeast 1583-12-25"},
{"niedziela po Bożym Narodzeniu 1750", "Text", "niedziela po Bożym Narodzeniu 1750", 1750, "1750", true, "niedziela po Bożym Narodzeniu 1750", "niedziela po Bożym Narodzeniu 1750", "niedziela po Bożym Narodzeniu 1750", "FixedFeast 1750-12-27"},
{"sobota po nowym roku 1751", "Text", "sobota po nowym roku 1751", 1751, "1751", true, "sobota po nowym roku 1751", "sobota po nowym roku 1751", "sobota po nowym roku 1751", "FixedFeast 1751-1-2"},
{"niedziela przed nowym roku 1751", "Text", "niedziela przed nowym roku 1751", 1751, "1750", false, "niedziela przed nowym roku 1751", "niedziela przed nowym roku 1751", "niedziela przed nowym roku 1751", "FixedFeast 1750-12-27"},
{"Popielec 2024", "Text", "Popielec 2024", 2024, "2024", true, "Popielec 2024", "Popielec 2024", "Popielec 2024", "MovableFeast 2024-2-14"},
{"Zielone Świątki 2024", "Text", "Zielone Świątki 2024", 2024, "2024", true, "Zielone Świątki 2024", "Zielone Świątki 2024", "Zielone Świątki 2024", "MovableFeast 2024-5-19"},
{"Boże Ciało 1900", "Text", "Boże Ciało 1900", 1900, "1900", true, "Boże Ciało 1900", "Boże Ciało 1900", "Boże Ciało 1900", "MovableFeast 1900-6-14"},
{"12 III 1750/51", "Text", "12 III 1750/51", 1751, "1751", true, "12 III 1750/51", "12 III 1750/51", "12 III 1750/51", "DoubleDated 1751-3-12"},
{"marca 1750/51", "Text", "marca 1750/51", 1751, "1751", true, "marca 1750/51", "marca 1750/51", "marca 1750/51", "DoubleDated 1751-3-0"},
{"1750/51", "Text", "1750/51", 1751, "1751", true, "1750/51", "1750/51", "1750/51", "DoubleDated 1751-0-0"},
{"1750/1751", "Text", "1750/1751", 1751, "1751", true, "1750/1751", "1750/1751", "1750/1751", "DoubleDated 1751-0-0"},
{"1750/1", "Text", "1750/1", 1751, "1751", true, "1750/1", "1750/1", "1750/1", "DoubleDated 1751-0-0"},
{"1799/00", "Text", "1799/00", 1800, "1800", true, "1799/00", "1799/00", "1799/00", "DoubleDated 1800-0-0"},
{"1750/52", "Exact 1750/52", "1750/52", 1750, "1750", true, "1750/52", "1750/52", "1750/52", ""},
{"1750/751", "Exact 1750/751", "1750/751", 1750, "1750", true, "1750/751", "1750/751", "1750/751", ""},
{"13 1750/51", "Text", "13 1750/51", 1751, "1751", true, "13 1750/51", "13 1750/51", "13 1750/51", "DoubleDated 1751-0-0"},
{"31 II 1750/51", "Text", "31 II 1750/51", 1751, "1751", true, "31 II 1750/51", "31 II 1750/51", "31 II 1750/51", "DoubleDated 1751-2-31"},
{"ABT 1850-03-12", "About 1850-03-12", "ABT 1850-03-12", 1850, "1850", true, "ABT 12 MAR 1850", "about 1850-03-12", "ok. 1850-03-12", ""},
{"ABT 0850-03-12", "About 0850-03-12", "ABT 0850-03-12", 850, "850", true, "ABT 12 MAR 850", "about 0850-03-12", "ok. 0850-03-12", ""},
{"EST 1850-03", "Estimated 1850-03", "EST 1850-03", 1850, "1850", true, "EST MAR 1850", "est. 1850-03", "szac. 1850-03", ""},
{"BEF 1850-03-12", "Before 1850-03-12", "BEF 1850-03-12", 1850, "1850", true, "BEF 12 MAR 1850", "before 1850-03-12", "przed 1850-03-12", ""},
{"BET 1800 AND 1810-06", "Between 1800 | 1810-06", "BET 1800 AND 1810-06", 1800, "1810", true, "BET 1800 AND JUN 1810", "between 1800 and 1810-06", "między 1800 a 1810-06", ""},
{"FROM 1800-01-01 TO 1810", "FromTo 1800-01-01 | 1810", "FROM 1800-01-01 TO 1810", 1800, "1805", true, "FROM 1 JAN 1800 TO 1810", "from 1800-01-01 to 1810", "od 1800-01-01 do 1810", ""},
{"0850-03-05", "Exact 0850-03-05", "0850-03-05", 850, "850", true, "5 MAR 850", "0850-03-05", "0850-03-05", ""},
{"-0050", "Exact -0050", "-0050", -50, "-50", true, "-0050", "-0050", "-0050", ""},
{"niedziela przed nowym roku 1583", "Text", "niedziela przed nowym roku 1583", 1583, "1582", false, "niedziela przed nowym roku 1583", "niedziela przed nowym roku 1583", "niedziela przed nowym roku 1583", "FixedFeast 1582-12-26"},
{"Gromnicznej 1700", "Text", "Gromnicznej 1700", 1700, "1700", true, "Gromnicznej 1700", "Gromnicznej 1700", "Gromnicznej 1700", "FixedFeast 1700-2-2"},
{"trium regum 1650", "Text", "trium regum 1650", 1650, "1650", true, "trium regum 1650", "trium regum 1650", "trium regum 1650", "FixedFeast 1650-1-6"},
{"12 Thaw AE 3", "Text", "12 Thaw AE 3", kNone, "1003", true, "12 Thaw AE 3", "12 Thaw AE 3", "12 Thaw AE 3", "CustomDate 1003-1-12"},
{"Thaw 1203", "Text", "Thaw 1203", 1203, "1203", true, "Thaw 1203", "Thaw 1203", "Thaw 1203", "CustomDate 1203-0-0"},
{"Thaw", "Text", "Thaw", kNone, "1203", true, "Thaw", "Thaw", "Thaw", ""},
{"3 AE Thaw", "Text", "3 AE Thaw", kNone, "3", true, "3 AE Thaw", "3 AE Thaw", "3 AE Thaw", "CustomDate 3-0-0"},
{"AE -5", "Text", "AE -5", kNone, "995", true, "AE -5", "AE -5", "AE -5", "CustomDate 995-0-0"},
{"AE +5", "Text", "AE +5", kNone, "1005", true, "AE +5", "AE +5", "AE +5", "CustomDate 1005-0-0"},
{"AE 5,", "Text", "AE 5,", kNone, "5", true, "AE 5,", "AE 5,", "AE 5,", "CustomDate 5-0-0"},
{"31 Thaw 1203", "Text", "31 Thaw 1203", 1203, "31", false, "31 Thaw 1203", "31 Thaw 1203", "31 Thaw 1203", "CustomDate 31-0-0"},
{"Feast of Lights 1203", "Text", "Feast of Lights 1203", 1203, "1203", true, "Feast of Lights 1203", "Feast of Lights 1203", "Feast of Lights 1203", "CustomDate 1203-1-3"},
{"Lights 1203", "Text", "Lights 1203", 1203, "1203", true, "Lights 1203", "Lights 1203", "Lights 1203", "CustomDate 1203-2-15"},
{"THAW, 5 Frost 7", "Text", "THAW, 5 Frost 7", kNone, "7", true, "THAW, 5 Frost 7", "THAW, 5 Frost 7", "THAW, 5 Frost 7", "CustomDate 7-2-5"},
{"12. Thaw 1203", "Text", "12. Thaw 1203", 1203, "12", false, "12. Thaw 1203", "12. Thaw 1203", "12. Thaw 1203", "CustomDate 12-0-0"},
{"ABT 12 Thaw AE 3", "Text", "ABT 12 Thaw AE 3", kNone, "1003", true, "ABT 12 Thaw AE 3", "ABT 12 Thaw AE 3", "ABT 12 Thaw AE 3", "CustomDate 1003-1-12"},
};

// Flattens a parsed date into one string, so a row can hold the kind and both dates as a single
// literal and a failure prints them together.
std::string describe(const ImpreciseDate& d) {
  // Indexed by the numeric value of the kind, so the names must stand in the order of the
  // enumeration. A kind added or moved there has to be added or moved here as well, or rows would
  // be compared under the wrong name; a value past the tenth would read beyond the array.
  static constexpr std::array<const char*, 11> kKinds{"Exact",  "About", "Estimated", "Calculated",
                                                      "Before", "After", "Between",   "FromTo",
                                                      "From",   "To",    "Text"};
  std::string out = kKinds[static_cast<std::size_t>(d.kind)];
  // For free text only the kind is printed. The wording is not lost to the test, because the
  // stored form of the same row repeats it.
  if (!d.is_text()) out += " " + d.first;
  // The second date is printed only for kinds that have one. "1850–1850" gives "FromTo 1850 |
  // 1850", so two equal ends are not folded into one date.
  if (d.has_two_dates()) out += " | " + d.second;
  return out;
}

// The overload for resolved calendar dates. No result gives an empty string, which is what rows
// without a calendar date hold, so such a row also proves that nothing was resolved by mistake.
std::string describe(const std::optional<CalendarDate>& c) {
  if (!c) return {};
  // Again in the order of the enumeration, with the cast below as the index.
  static constexpr std::array<const char*, 5> kKinds{"FixedFeast", "MovableFeast", "JulianFeast", "DoubleDated",
                                                     "CustomDate"};
  return fmt::format("{} {}-{}-{}", kKinds[static_cast<std::size_t>(c->kind)], c->year, c->month, c->day);
}

// Widens the year so that "no year" fits in the same number and one comparison covers both
// outcomes.
std::int64_t year_or_none(std::optional<std::int32_t> y) { return y ? *y : kNone; }

// Runs the table with the test word lists and the vault calendar installed for the whole suite.
// Both are set up once, before the first test, so the tests here must not change them: a test that
// replaced the calendar would alter the results of those after it.
class DateTable : public ::testing::Test {
 protected:
  // The expected calendar is the one the Thaw, Frost and AE rows were worked out with. Changing
  // that fixture, for example the start of the era, changes the expected results of those rows:
  // with a start of 1000, "12 Thaw AE 3" must resolve to the year 1003.
  static void SetUpTestSuite() {
    testing_support::install_fixture_date_words();
    auto calendar = parse_calendar_toml(
        testing_support::read_fixture(testing_support::calendar_fixture_dir() / "calendar.toml"));
    // Returns before the value is used if the fixture cannot be parsed; the parser's message then
    // tells why the calendar rows fail.
    ASSERT_TRUE(calendar.has_value()) << calendar.error().message;
    set_custom_calendar(std::move(*calendar));
  }
  // Other suites in the same program expect no calendar. Left installed, it would change how they
  // read and store texts that contain its month, era or day names.
  static void TearDownTestSuite() { set_custom_calendar(std::nullopt); }

  // Loaded with the fixture object and destroyed after the test body, so both tables outlive the
  // short overrides that are given them.
  LocaleTable english_ = testing_support::fixture_locale_table("en");
  LocaleTable polish_ = testing_support::fixture_locale_table("pl");
};

// The shortcut of date_text_year for the common stored forms must give
// what the full reader gives: every year in each shortcut shape, every
// two-digit month and day, and near misses that take the full reader.
void expect_year_as_read_in_full() {
  // The texts are gathered first and compared in one loop, so each shape goes through the same
  // check and shares one limit on reports.
  std::vector<std::string> texts;
  // The empty entry gives the bare form. The trailing space belongs to the qualifier, so "ABT "
  // and 1850 join to "ABT 1850", with exactly one space.
  const char* qualifiers[] = {"", "ABT ", "BEF ", "AFT ", "EST ", "CAL "};
  for (int year = 0; year <= 9999; ++year) {
    for (const char* q : qualifiers) {
      // Padding to four digits matters: 850 is written "0850", the width of a stored year. Shorter
      // years such as "185" come with the odd texts below. The loop makes 10,000 years times six
      // qualifiers times two shapes, or 120,000 texts.
      texts.push_back(fmt::format("{}{:04}", q, year));
      texts.push_back(fmt::format("{}{:04}-06-15", q, year));
    }
  }
  // Months and days run from 00 to 99, far beyond real dates, because a shortcut that looks only
  // at digits and dashes accepts "1850-13-45" as well. Whatever the full reader makes of such a
  // text, the shortcut has to agree. Four years, 10,000 pairs and two forms give 80,000 texts.
  for (const char* year : {"0000", "0850", "1850", "9999"})
    for (int month = 0; month <= 99; ++month)
      for (int day = 0; day <= 99; ++day) {
        texts.push_back(fmt::format("{}-{:02}-{:02}", year, month, day));
        texts.push_back(fmt::format("ABT {}-{:02}-{:02}", year, month, day));
      }
  // Near misses, each close to a stored shape: a doubled space, a tab or a non-breaking space
  // after the qualifier, other letter case, one digit too many or too few, and other separators.
  // "ABT AD50" has the same length as "ABT 1850" but no four digits. The Arabic-Indic and
  // full-width digits look like a year, yet each takes several bytes, so code that tests single
  // bytes must not take them for ASCII digits.
  for (const char* odd :
       {"", " ", "1850 ", " 1850", "ABT  1850", "abt 1850", "Abt 1850", "ABT\t1850", "ABT 1850\n", "ABT\u00a01850",
        "ABT", "ABT ", "ABT 185", "ABT 18500", "185", "18500", "1850-7-20", "1850-07-2", "1850-07", "1850-7",
        "1850-07-20-", "1850_07_20", "1850.07.20", "1850/07/20", "1850/51", "1850/1851", "CAL 1850/51", "1850-51",
        "1850-1860", "1850\u20131860", "1850\u20141860", "ABT 1850\u20131860", "-850", "-0850", "-0850-01-01",
        "0850-", "1850 BC", "ABT 1850 BC", "1850 BCE", "AD 1850", "1850 AD", "ABT AD50", "BET 1850 AND 1860",
        "FROM 1850 TO 1860", "INT 1850", "ABX 1850", "ABT-1850", "ABT 1850-07-20 ", "JUL 1850", "20 JUL 1850",
        "1850-JUL-20", "\u0661\u0668\u0665\u0660", "\uff11\uff18\uff15\uff10", "1850-07-20T10:00",
        "2457-07-20", "2430", "ABT 2430", "EST 2457-07-20"})
    texts.emplace_back(odd);
  // Counts every mismatch, while only the first 20 are reported. A systematic fault would
  // otherwise print many thousands of lines.
  int mismatches = 0;
  for (const std::string& text : texts) {
    // Both sides are optional years, so two missing years also count as equal; the test asks for
    // agreement, not for a particular year.
    if (date_text_year(text) == date_text_year_read_in_full(text)) continue;
    // The brackets in the message make leading and trailing spaces visible, which is the whole
    // difference in texts such as "1850 ".
    if (++mismatches <= 20) ADD_FAILURE() << "date text [" << text << "]";
  }
  // Gives the full number of mismatches, including those past the report limit.
  EXPECT_EQ(mismatches, 0);
}

// Runs outside the DateTable suite and so without installing the vault calendar. The same
// comparison is repeated there with the calendar in place, because the shortcut has to hold in
// both states.
TEST(DateTextYear, TheShortcutGivesWhatTheFullReaderGives) { expect_year_as_read_in_full(); }

// The shortcut of normalize_date_text for texts already in a common stored
// form must give what the full reader gives, over the same shapes and near
// misses as the year's shortcut.
void expect_stored_form_as_read_in_full() {
  // The comparison is made against the full reader and not against written-out results, so the
  // list can be large and needs no upkeep when the reading rules change. What the right answer is
  // gets settled by the table of rows.
  std::vector<std::string> texts;
  // Two more words than in the year's list. "BET 1850" is a range with its second half absent, so
  // it has the outline of a qualified year without being a complete date, and the shortcut must
  // not treat it differently from the full reader.
  const char* qualifiers[] = {"", "ABT ", "BEF ", "AFT ", "EST ", "CAL ", "INT ", "BET "};
  for (int year = 0; year <= 9999; ++year) {
    for (const char* q : qualifiers) {
      texts.push_back(fmt::format("{}{:04}", q, year));
      // February 29 is a real day only in leap years, so over 10,000 years both real and
      // impossible dates go through the same shape. With December 31 and the bare year this loop
      // gives 10,000 times eight times three, or 240,000 texts.
      texts.push_back(fmt::format("{}{:04}-02-29", q, year));
      texts.push_back(fmt::format("{}{:04}-12-31", q, year));
    }
  }
  // 1900 and 2000 are both here because only 2000 is a leap year in the Gregorian calendar. Seven
  // years, 10,000 month and day pairs and three forms make 210,000 texts.
  for (const char* year : {"0000", "0850", "1850", "1900", "2000", "2430", "9999"})
    for (int month = 0; month <= 99; ++month)
      for (int day = 0; day <= 99; ++day) {
        texts.push_back(fmt::format("{}-{:02}-{:02}", year, month, day));
        texts.push_back(fmt::format("ABT {}-{:02}-{:02}", year, month, day));
        // A second qualifier besides ABT, so the month and day grid does not rest on a single
        // keyword.
        texts.push_back(fmt::format("CAL {}-{:02}-{:02}", year, month, day));
      }
  // Besides the near misses in spacing, case and digits, the last entries have the right shape but
  // name no real day, such as month 13, day 0, February 30 and April 31. A shortcut that returned
  // its input for them would be wrong if the full reader did anything else.
  for (const char* odd :
       {"", " ", "1850 ", " 1850", "ABT  1850", "abt 1850", "Abt 1850", "ABT\t1850", "ABT 1850\n", "ABT\u00a01850",
        "ABT", "ABT ", "ABT 185", "ABT 18500", "185", "18500", "1850-7-20", "1850-07-2", "1850-07", "1850-7",
        "1850-07-20-", "1850_07_20", "1850.07.20", "1850/07/20", "1850/51", "CAL 1850/51", "1850-51", "1850-1860",
        "1850\u20131860", "-0850", "-0850-01-01", "1850 BC", "BET 1850 AND 1860", "FROM 1850 TO 1860", "JUL 1850",
        "20 JUL 1850", "1850-JUL-20", "\u0661\u0668\u0665\u0660", "\uff11\uff18\uff15\uff10", "1850-07-20T10:00",
        "1850-13-01", "1850-00-10", "1850-02-30", "1850-04-31", "ABT 1850-06-00"})
    texts.emplace_back(odd);
  int mismatches = 0;
  for (const std::string& text : texts) {
    // Compares the stored texts byte for byte, so a difference in spacing or letter case counts as
    // a mismatch.
    if (normalize_date_text(text) == normalize_date_text_in_full(text)) continue;
    // The limit is tested after counting, so the total below stays right when reports are held
    // back. The message prints both results, since the input alone would not show in which way
    // they differ.
    if (++mismatches <= 20)
      ADD_FAILURE() << "date text [" << text << "] gives [" << normalize_date_text(text) << "], in full ["
                    << normalize_date_text_in_full(text) << "]";
  }
  EXPECT_EQ(mismatches, 0);
}

// This suite installs no calendar itself; the DateTable version below repeats the check with one.
TEST(DateStoredForm, TheShortcutGivesWhatTheFullReaderGives) { expect_stored_form_as_read_in_full(); }

// Sends each row through all the readers in one pass. The checks do not stop the test, so a single
// wrong rule shows its effect in every column it touches, for example in the stored form and in
// the GEDCOM value derived from it.
TEST_F(DateTable, EveryReaderGivesTheExpectedAnswer) {
  for (const Row& row : kRows) {
    // Adds the typed text to any failure below, which would otherwise show only a line shared by
    // all the rows.
    SCOPED_TRACE(fmt::format("date text [{}]", row.input));
    EXPECT_EQ(describe(parse_imprecise_date(row.input)), row.parsed);
    EXPECT_EQ(normalize_date_text(row.input), row.stored);
    EXPECT_EQ(year_or_none(date_text_year(row.input)), row.year);
    // Checked in both directions, because overlapping has no first or second side. "BEF 1850"
    // against "1849" must give the same answer as "1849" against "BEF 1850".
    EXPECT_EQ(imprecise_dates_may_overlap(row.input, row.other), row.overlaps) << "other: " << row.other;
    EXPECT_EQ(imprecise_dates_may_overlap(row.other, row.input), row.overlaps) << "other: " << row.other;
    // Takes the stored form and not the typed text, so a wrong stored form fails here as well. For
    // "5 maja 1850" the step before gives "1850-05-05", and this one "5 MAY 1850".
    EXPECT_EQ(gedcom_date_value(normalize_date_text(row.input)), row.gedcom);
    {
      // The override ends with its block. Without the braces the English table would still be in
      // force when the Polish one is set, and the Polish one would reach into the calendar check
      // below.
      ThreadLocaleOverride english(english_);
      EXPECT_EQ(display_imprecise_date(row.input), row.english);
    }
    {
      ThreadLocaleOverride polish(polish_);
      EXPECT_EQ(display_imprecise_date(row.input), row.polish);
    }
    // Called on the text as typed. TheStoredFormReadsAsTheSameDate asks the same of the stored
    // form.
    EXPECT_EQ(describe(resolve_calendar_date(row.input)), row.resolved);
  }
}

// With a vault calendar installed, texts can belong to that calendar and take another path through
// the reader. Plain years and dates must be unaffected, and the shortcut must still agree with the
// full reader on them.
TEST_F(DateTable, TheYearShortcutGivesWhatTheFullReaderGivesUnderACustomCalendar) {
  expect_year_as_read_in_full();
}

// An installed calendar can keep a text as typed that would otherwise be rewritten: "ABT 12 Thaw
// AE 3" is stored unchanged. This confirms that both ways of storing a date treat the generated
// shapes alike in that state too.
TEST_F(DateTable, TheStoredFormShortcutGivesWhatTheFullReaderGivesUnderACustomCalendar) {
  expect_stored_form_as_read_in_full();
}

// Stored texts may be normalised again, for instance when a saved date is edited, so the first
// result has to be a fixed point: "ca. 1850" becomes "ABT 1850", and that must stay "ABT 1850".
// Otherwise a date could change each time it is saved.
TEST_F(DateTable, NormalisingTwiceEqualsNormalisingOnce) {
  for (const Row& row : kRows) {
    const std::string once = normalize_date_text(row.input);
    // Compared with the first result and not with the row's expected text, so this fails only when
    // the second pass changes something.
    EXPECT_EQ(normalize_date_text(once), once) << "date text [" << row.input << "]";
  }
}

// Reading the year before or after storing must give the same answer, or a date would move once it
// is saved. "12.03.1850" and its stored form "1850-03-12" both give 1850; "Thaw" gives no year
// either way.
TEST_F(DateTable, TheYearSurvivesNormalisation) {
  for (const Row& row : kRows) {
    // Compares the optional values directly, so a text without a year must stay without one after
    // normalising.
    EXPECT_EQ(date_text_year(normalize_date_text(row.input)), date_text_year(row.input))
        << "date text [" << row.input << "]";
  }
}

TEST_F(DateTable, TheStoredFormReadsAsTheSameDate) {
  // Comparison and display work on stored forms: the stored form of a row
  // must overlap the typed text and keep its calendar resolution.
  for (const Row& row : kRows) {
    const std::string stored = normalize_date_text(row.input);
    // The weakest thing a faithful stored form must satisfy: it cannot contradict the text it came
    // from. For "between May and June 1850" the stored "BET 1850-05 AND 1850-06" has to overlap
    // the typed words.
    EXPECT_TRUE(imprecise_dates_may_overlap(stored, row.input)) << "date text [" << row.input << "]";
    // Feast days, double years and vault dates are recognised by their wording, so normalising
    // must not rewrite them. "Wielkanoc 1750" is stored as typed and still resolves to 1750-3-29;
    // rows without a calendar date must not gain one.
    EXPECT_EQ(describe(resolve_calendar_date(stored)), row.resolved) << "date text [" << row.input << "]";
  }
}

}  // namespace
}  // namespace corvane::dates_table_test

// Writing a synthetic Wildcat! BBS directory: the exclusion list, the configuration file and
// activity logs of callers' calls.
#include "bbs_generator.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace kestra::bench {
namespace {

// xoshiro256** seeded through splitmix64: the sequence is fixed by the seed on every compiler,
// unlike the standard library's distributions.
class Random {
 public:
  // Each round moves the counter on by an odd constant and scrambles it, so nearby seeds such as 1
  // and 2 still give unlike states. The scrambling maps distinct inputs to distinct words, so at
  // most one of the four can be zero. That matters because an all-zero state would make Next()
  // return 0 forever.
  explicit Random(uint64_t seed) {
    for (uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15ULL;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      word = z ^ (z >> 31);
    }
  }

  // The result comes from the state as it was before the step. The updates below depend on their
  // order: t must be taken before state_[1] changes, and the later exclusive-ors use words that
  // the earlier ones have already altered. Reordering them changes every generated directory.
  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // A whole number from 0 to n - 1.
  unsigned Below(unsigned n) { return static_cast<unsigned>((Next() >> 11) % n); }
  // A whole number from lo to hi, both included.
  unsigned Between(unsigned lo, unsigned hi) { return lo + Below(hi - lo + 1); }
  // True with probability num / den.
  bool Chance(unsigned num, unsigned den) { return Below(den) < num; }

  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }

 private:
  // k must be 1 to 63, since 0 would shift by the full 64 bits, which is undefined. The calls here
  // use 7 and 45.
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<uint64_t, 4> state_{};
};

constexpr std::array<std::string_view, 48> kFirstNames = {
    "JOHN",   "MARY",    "JAMES",   "LINDA",   "ROBERT",  "SUSAN",   "MICHAEL", "KAREN",
    "DAVID",  "NANCY",   "WILLIAM", "LISA",    "RICHARD", "BETTY",   "THOMAS",  "HELEN",
    "MARK",   "SANDRA",  "DONALD",  "DONNA",   "STEVEN",  "CAROL",   "PAUL",    "RUTH",
    "GEORGE", "SHARON",  "KENNETH", "LAURA",   "EDWARD",  "SARAH",   "BRIAN",   "KIM",
    "RONALD", "DEBORAH", "ANTHONY", "JESSICA", "KEVIN",   "SHIRLEY", "JASON",   "CYNTHIA",
    "GARY",   "ANGELA",  "TIMOTHY", "MELISSA", "JOSE",    "BRENDA",  "LARRY",   "AMY"};

constexpr std::array<std::string_view, 24> kMiddleNames = {
    "A", "B", "C", "D", "E", "F",   "G",   "H",   "J",   "K",  "L",   "M",
    "P", "R", "S", "T", "W", "LEE", "ANN", "MAE", "RAY", "JO", "VAN", "DE"};

constexpr std::array<std::string_view, 48> kLastNames = {
    "SMITH",     "JOHNSON", "WILLIAMS", "BROWN",    "JONES",   "MILLER", "DAVIS",     "GARCIA",
    "RODRIGUEZ", "WILSON",  "MARTINEZ", "ANDERSON", "TAYLOR",  "THOMAS", "HERNANDEZ", "MOORE",
    "MARTIN",    "JACKSON", "THOMPSON", "WHITE",    "LOPEZ",   "LEE",    "GONZALEZ",  "HARRIS",
    "CLARK",     "LEWIS",   "ROBINSON", "WALKER",   "PEREZ",   "HALL",   "YOUNG",     "ALLEN",
    "SANCHEZ",   "WRIGHT",  "KING",     "SCOTT",    "GREEN",   "BAKER",  "ADAMS",     "NELSON",
    "HILL",      "RAMIREZ", "CAMPBELL", "MITCHELL", "ROBERTS", "CARTER", "PHILLIPS",  "O'BRIEN"};

constexpr std::array<std::string_view, 24> kCities = {
    "ANYTOWN, USA",  "SPRINGFIELD, IL", "DAYTON, OH",      "TULSA, OK",     "FRESNO, CA",
    "MESA, AZ",      "OMAHA, NE",       "RALEIGH, NC",     "BOISE, ID",     "RENO, NV",
    "AKRON, OH",     "TOPEKA, KS",      "SALEM, OR",       "EL PASO, TX",   "TACOMA, WA",
    "MOBILE, AL",    "DES MOINES, IA",  "ALBANY, NY",      "PEORIA, IL",    "FLINT, MI",
    "ST. LOUIS, MO", "LITTLE ROCK, AR", "BATON ROUGE, LA", "FORT WAYNE, IN"};

// Pick() gives each entry the same chance, so the repeats are weights: .ZIP comes up three times
// in ten, the others once in ten.
constexpr std::array<std::string_view, 10> kExtensions = {".ZIP", ".ZIP", ".ZIP", ".ARJ", ".LZH",
                                                          ".EXE", ".TXT", ".GIF", ".ARC", ".ZOO"};

constexpr std::array<std::string_view, 12> kSearchWords = {"DOOM",  "MODEM",  "TETRIS", "GIF",
                                                           "PKZIP", "QMODEM", "WOLF3D", "FONTS",
                                                           "UTIL",  "VIRUS",  "SOUND",  "WINDOWS"};

constexpr std::array<std::string_view, 8> kDoors = {"TRADEWARS",    "LORD",    "BARREN REALMS",
                                                    "SOLAR REALMS", "USURPER", "PIMPWARS",
                                                    "GLOBAL WAR",   "OOII"};

constexpr std::array<std::string_view, 8> kMenus = {"Main",  "Files",    "Messages",   "Bulletins",
                                                    "Doors", "Settings", "Conference", "Mail"};

constexpr std::array<std::string_view, 4> kConnects = {"2400", "9600/ARQ", "14400/ARQ/V42BIS",
                                                       "28800/ARQ/V42BIS"};

// Indexed by a month counted from 0. February has 28 days in every year, so the clock never shows
// a 29th of February.
constexpr std::array<unsigned, 12> kMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Number of file areas on the board; areas are numbered from 1.
constexpr unsigned kAreaCount = 40;
// Upload-heavy calls of --uploads: uploads per call.
constexpr unsigned kDenseUploadsMin = 50;
constexpr unsigned kDenseUploadsMax = 200;
// Bytes gathered before one write to the file.
constexpr size_t kFlushBytes = size_t{4} << 20;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Buffered writer of one file; writes in blocks of kFlushBytes.
class BlockFile {
 public:
  // Binary mode keeps the CR LF line ends as written, and an existing file of that name is
  // emptied.
  explicit BlockFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) Fail("cannot create " + path_ + ": " + std::strerror(errno));
    // Flushing is only considered between calls, so the buffer runs past kFlushBytes by up to one
    // call. The extra 64 KiB usually takes that up without a reallocation; a longer call just
    // makes the string grow.
    buffer_.reserve(kFlushBytes + 65536);
  }
  // Reached with an open file only when Close() was not called or failed in its flush, as when an
  // exception unwinds. It does not flush, so text still in the buffer is dropped: a complete file
  // needs Close().
  ~BlockFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // Writes out the rest and closes the file.
  void Close() {
    Flush();
    const int failed = std::fclose(file_);
    // Cleared before the result is checked, because fclose ends the stream even when it fails. If
    // Fail() throws, the destructor then finds null and does not close it a second time.
    file_ = nullptr;
    if (failed != 0) Fail("cannot close " + path_ + ": " + std::strerror(errno));
  }

  // Callers append straight to the buffer and may keep the reference as long as the BlockFile
  // lives, since flushing clears this same string and does not replace it.
  std::string& Text() { return buffer_; }
  // Counts flushed and buffered bytes together, so the point where a log stops does not depend on
  // when blocks reach the file.
  uint64_t Written() const { return written_ + buffer_.size(); }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushBytes) Flush();
  }

 private:
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      Fail("cannot write " + path_ + ": " + std::strerror(errno));
    }
    written_ += buffer_.size();
    buffer_.clear();
  }

  std::string path_;
  std::FILE* file_;
  std::string buffer_;
  uint64_t written_ = 0;
};

// Keeps the last two digits only: 7 gives "07" and 107 also gives "07".
void AppendTwoDigits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void AppendNumber(std::string& out, uint64_t value) {
  char digits[24];
  // The largest 64-bit value has 20 digits, so 24 characters always suffice and the error code
  // needs no check.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// The board's clock: advances through the minutes of successive days.
class BoardClock {
 public:
  // Members are initialised in the order they are declared, so the draws are month, day, year.
  // Reordering the fields would change the output for a given seed. A zero-based day of 0 to 27
  // exists in every month.
  explicit BoardClock(Random& random)
      : month_(random.Below(12)), day_(random.Below(28)), year_(90 + random.Below(8)) {}

  // Day and month count from 0 here and are raised by one only when printed. For example, 23:50 on
  // 31 January is minute 1430; adding 25 gives 1455, which leaves minute 15, and day_ goes from 30
  // to 31, equals the month's length and becomes 0 of February.
  void Advance(unsigned minutes) {
    minute_ += minutes;
    while (minute_ >= 24 * 60) {
      minute_ -= 24 * 60;
      if (++day_ == kMonthDays[month_]) {
        day_ = 0;
        if (++month_ == 12) {
          month_ = 0;
          // Two-digit years wrap, so 99 is followed by 00.
          year_ = (year_ + 1) % 100;
        }
      }
    }
  }
  // "hh:mm", 24-hour.
  void AppendTime(std::string& out) const {
    AppendTwoDigits(out, minute_ / 60);
    out += ':';
    AppendTwoDigits(out, minute_ % 60);
  }
  // "mm/dd/yy".
  void AppendDate(std::string& out) const {
    AppendTwoDigits(out, month_ + 1);
    out += '/';
    AppendTwoDigits(out, day_ + 1);
    out += '/';
    AppendTwoDigits(out, year_);
  }

 private:
  // Each log gets its own clock, so each starts at midnight of a randomly chosen day.
  unsigned minute_ = 0;
  unsigned month_;
  unsigned day_;
  unsigned year_;
};

// Writes the calls of one activity log.
class LogWriter {
 public:
  // Building a writer already draws three numbers for its clock, so it moves the shared random
  // sequence on. The file, random source, exclusion table and totals are held by reference and
  // must outlive the writer.
  LogWriter(BlockFile& file, Random& random, const std::array<bool, kAreaCount + 1>& excluded,
            CallShape shape, BbsTotals& totals)
      : out_(file.Text()),
        file_(file),
        random_(random),
        excluded_(excluded),
        shape_(shape),
        totals_(totals),
        clock_(random) {}

  // Writes calls until the log holds at least `bytes` bytes (size mode) or at least `uploads`
  // reported uploads (upload mode, when `uploads` is not 0).
  void Write(uint64_t bytes, uint64_t uploads) {
    StartOfLog();
    // The totals run on across all logs, so the count at the start is subtracted to see what this
    // log alone has reached.
    const uint64_t reportedAtStart = totals_.reported;
    for (;;) {
      const bool dense = uploads != 0;
      BetweenCalls();
      // The last call of a log always ends with its terminator, so no call is cut short.
      const bool last =
          dense ? totals_.reported - reportedAtStart >= uploads : file_.Written() >= bytes;
      // Whether this is the last call was settled before writing it. A log therefore holds at
      // least one call, even for a target of 0 bytes, and one further call follows once the target
      // is met.
      Call(dense, last);
      file_.MaybeFlush();
      if (last) break;
    }
  }

 private:
  // Lines are counted only here, so each line written has to end through this method to keep
  // totals_.lines right.
  void EndLine() {
    out_ += "\r\n";
    ++totals_.lines;
  }

  // Six spaces, or the time of day and a space.
  void Lead() {
    // "hh:mm " is also six characters wide, so the text after it starts in the same column either
    // way.
    if (random_.Chance(1, 4)) {
      clock_.AppendTime(out_);
      out_ += ' ';
    } else {
      out_ += "      ";
    }
  }

  void AppendFileName() {
    // The length covers the four-character extension too. Length 5 leaves a stem of one character,
    // and 12 leaves eight, the DOS 8.3 limit. Names of 3 or 4 characters have no room and get no
    // extension.
    const unsigned length = random_.Between(3, 12);
    const bool withExtension = length >= 5 && random_.Chance(7, 8);
    const unsigned stem = withExtension ? length - 4 : length;
    // The order matters, because the loop picks from prefixes: the first 26 characters are the
    // letters, for the start of a name, and the first 36 add the digits, for the second and third
    // characters. Later positions use the whole set.
    static constexpr std::string_view kStemChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-$!";
    for (unsigned i = 0; i < stem; ++i) {
      // Callers name their files; now and then a name carries an "@".
      out_ +=
          random_.Chance(1, 2000) ? '@'
          : i == 0
              ? kStemChars[random_.Below(26)]
              : kStemChars[random_.Below(i < 3 ? 36 : static_cast<unsigned>(kStemChars.size()))];
    }
    if (withExtension) out_ += random_.Pick(kExtensions);
  }

  void StartOfLog() {
    clock_.AppendTime(out_);
    out_ += " ***** Wildcat! activity log opened, node ";
    AppendNumber(out_, random_.Between(1, 8));
    out_ += " *****";
    EndLine();
  }

  void BetweenCalls() {
    clock_.Advance(random_.Between(0, 25));
    // One gap in twelve gets the waiting line, one in twelve the sysop line, and the other ten
    // write nothing.
    switch (random_.Below(12)) {
      case 0:
        clock_.AppendTime(out_);
        out_ += " Waiting for caller";
        EndLine();
        break;
      case 1:
        clock_.AppendTime(out_);
        out_ += " Local sysop logon, event check passed";
        EndLine();
        break;
      default:
        break;
    }
  }

  void Header() {
    clock_.AppendTime(out_);
    out_ += ' ';
    out_ += random_.Pick(kFirstNames);
    out_ += ' ';
    if (random_.Chance(1, 3)) {
      out_ += random_.Pick(kMiddleNames);
      out_ += ' ';
    }
    out_ += random_.Pick(kLastNames);
    out_ += " [";
    out_ += random_.Pick(kCities);
    out_ += "] ";
    // The date has to stay at the end of the line: it puts a "/" just before the last two
    // characters, a trait of headers that Unkind() imitates in its bulletin line.
    clock_.AppendDate(out_);
    EndLine();
  }

  // The indent is fixed, not taken from Lead(), so an upload line never carries a time. Counting
  // is left to Call(), which knows whether the area is excluded.
  void Upload(unsigned area) {
    out_ += "      * File [";
    AppendFileName();
    out_ += "] UPLOADED (Area ";
    AppendNumber(out_, area);
    out_ += ')';
    EndLine();
  }

  // One line of a caller's activity that is not an upload. None of these ends in "remaining."
  // or has "/" two columns from its end, so none reads as a terminator or a call header.
  void Ordinary() {
    if (shape_ == CallShape::Unkind && random_.Chance(1, 3)) {
      Unkind();
      return;
    }
    // Kinds 0 to 4 are downloads, a quarter of the draws. For short calls four in five of these
    // move up by 5, so kind 2 becomes 7, a message read, and downloads fall from 25 % to 5 %.
    // Upload days move three in four, leaving about 6 %.
    unsigned kind = random_.Below(20);
    // Short calls have few file lines.
    if (shape_ == CallShape::Short && kind < 5 && !random_.Chance(1, 5)) kind = 5 + kind;
    // Upload days have few downloads.
    if (shape_ == CallShape::Uploads && kind < 5 && !random_.Chance(1, 4)) kind = 5 + kind;
    if (kind < 5) {
      out_ += "      * File [";
      AppendFileName();
      out_ += "] DOWNLOADED (Area ";
      AppendNumber(out_, random_.Between(1, kAreaCount));
      out_ += ')';
      ++totals_.downloads;
      EndLine();
      return;
    }
    Lead();
    switch (kind) {
      case 5:
      case 6:
        out_ += "Menu: ";
        out_ += random_.Pick(kMenus);
        out_ += "  Choice: ";
        out_ += static_cast<char>('A' + random_.Below(26));
        break;
      case 7:
      case 8:
        out_ += "Read message ";
        AppendNumber(out_, random_.Between(1, 30000));
        out_ += " in conference ";
        AppendNumber(out_, random_.Between(0, 9));
        break;
      case 9:
        out_ += "Entered message ";
        AppendNumber(out_, random_.Between(1, 30000));
        out_ += " to ";
        out_ += random_.Chance(1, 2) ? std::string_view("ALL") : random_.Pick(kFirstNames);
        break;
      case 10:
        out_ += "Searched file areas for ";
        out_ += random_.Pick(kSearchWords);
        break;
      case 11:
        out_ += "Listed files in area ";
        AppendNumber(out_, random_.Between(1, kAreaCount));
        break;
      case 12:
        out_ += "Read bulletin ";
        AppendNumber(out_, random_.Between(1, 12));
        break;
      case 13:
        out_ += "Opened door ";
        out_ += random_.Pick(kDoors);
        out_ += ", ";
        AppendNumber(out_, random_.Between(1, 40));
        out_ += " min";
        break;
      case 14:
        // Shares the "* File [" text with transfers but says "viewed", so it counts as neither an
        // upload nor a download.
        out_ += "* File [";
        AppendFileName();
        out_ += "] viewed (Area ";
        AppendNumber(out_, random_.Between(1, kAreaCount));
        out_ += ')';
        break;
      case 15:
        out_ += "Joined conference ";
        AppendNumber(out_, random_.Between(0, 9));
        break;
      case 16:
        out_ += "Paged the sysop, no answer";
        break;
      case 17:
        out_ += "Flagged [";
        AppendFileName();
        out_ += "] for download";
        break;
      case 18:
        out_ += "Scanned ";
        AppendNumber(out_, random_.Between(0, 400));
        out_ += " new messages";
        break;
      default:
        out_ += "Changed terminal settings: ANSI, ";
        AppendNumber(out_, random_.Between(22, 50));
        out_ += " lines";
        break;
    }
    EndLine();
  }

  // An ordinary line made to look, to the candidate tests, like the lines that matter.
  void Unkind() {
    Lead();
    switch (random_.Below(6)) {
      case 0:
        out_ += "Left a comment to the sysop: thanks for the new files.";
        break;
      case 1:
        out_ += "Door game: Space Trader running.";
        break;
      case 2:
        out_ += "Read bulletin ";
        // Gives for example "3/45", which ends in a slash and two digits as a header's date does.
        AppendNumber(out_, random_.Between(1, 9));
        out_ += "/";
        AppendNumber(out_, random_.Between(10, 99));
        break;
      case 3:
        ++totals_.decoys;
        out_ += "Searched file areas for files UPLOADED since ";
        AppendNumber(out_, random_.Between(1, 12));
        out_ += " days";
        break;
      case 4:
        ++totals_.decoys;
        // Repeats the "UPLOADED (Area n)" wording of a real upload, but has no "* File [" before
        // it and goes on after the bracket. It adds to decoys, not to reported.
        out_ += "Sysop page: was my file UPLOADED (Area ";
        AppendNumber(out_, random_.Between(1, kAreaCount));
        out_ += ") yet?";
        break;
      default:
        out_ += "Entered message text: ";
        // One in ten a long text.
        for (unsigned words = random_.Chance(1, 10) ? random_.Between(300, 1200) : 3; words > 0;
             --words) {
          // A word and its space average about six bytes, so the longest text of 1200 words makes
          // a line of some 7,300 bytes.
          out_ += random_.Pick(kSearchWords);
          out_ += ' ';
        }
        out_ += "end of text.";
        break;
    }
    EndLine();
  }

  // One caller's call. Once an upload lands in an excluded area the report leaves the rest of
  // that call out, so such an upload is the call's last: every other upload written is reported.
  void Call(bool dense, bool last) {
    ++totals_.calls;
    Header();
    clock_.AppendTime(out_);
    out_ += " Connect ";
    out_ += random_.Pick(kConnects);
    EndLine();

    const bool isShort = shape_ == CallShape::Short;
    const bool isUploadDay = shape_ == CallShape::Uploads;
    // The dense test comes first, so an upload target overrides the counts of the chosen shape
    // here and below. The shape still steers which lines Ordinary() writes.
    const unsigned ordinary = dense         ? random_.Between(2, 8)
                              : isShort     ? random_.Between(0, 8)
                              : isUploadDay ? random_.Between(4, 16)
                                            : random_.Between(4, 56);
    unsigned uploads = 0;
    if (dense) {
      uploads = random_.Between(kDenseUploadsMin, kDenseUploadsMax);
    } else if (isUploadDay) {
      uploads = random_.Chance(4, 5) ? random_.Between(2, 10) : 0;
    } else if (isShort) {
      uploads = random_.Chance(1, 4) ? 1 : 0;
    } else if (random_.Chance(2, 5)) {
      uploads = random_.Between(1, 4);
    }
    bool areaExcluded = false;
    // Starts at 1 and rises with each clock step in the loop, so the closing line's time agrees
    // with the times shown within the call.
    unsigned minutes = 1;
    for (unsigned slots = ordinary + uploads; slots > 0; --slots) {
      if (random_.Chance(1, 6)) {
        clock_.Advance(1);
        ++minutes;
      }
      // Spreads the uploads evenly over the call while using up exactly the number drawn. With
      // three slots and one upload left the chance is 1 in 3, then 1 in 2, and in the last slot
      // Below(1) is 0, which forces it.
      if (uploads > 0 && random_.Below(slots) < uploads) {
        --uploads;
        // The slot is still used up and the upload already taken off, so the call keeps its
        // ordinary lines and only the remaining uploads vanish.
        if (areaExcluded) continue;
        unsigned area = random_.Between(1, kAreaCount);
        // Upload-heavy logs rarely hit an excluded area, or their calls would end early.
        if (excluded_[area] && dense && !random_.Chance(1, 40)) area = FirstOpenAreaAfter(area);
        Upload(area);
        if (excluded_[area]) {
          areaExcluded = true;
          ++totals_.excludedUploads;
        } else {
          // This is the count Write() watches in upload mode, so uploads to excluded areas do not
          // bring a log nearer its target.
          ++totals_.reported;
        }
      } else {
        Ordinary();
      }
    }

    clock_.AppendTime(out_);
    // The last call is tested first, so it cannot lose its carrier. The time already written above
    // serves both endings.
    if (!last && random_.Chance(1, 150)) {
      // Carrier lost: the call has no terminator, and the next header is read inside it.
      out_ += " ***** Carrier lost *****";
      EndLine();
      return;
    }
    const unsigned left = random_.Between(0, 60);
    out_ += " Time on ";
    AppendNumber(out_, minutes);
    out_ += " min, ";
    AppendNumber(out_, left);
    // The line must end in "remaining.", which marks it as the call's terminator.
    out_ += " remaining.";
    EndLine();
  }

  // Steps at least once and wraps round: from 40 it goes to 40 % 40 + 1 = 1. It ends only if some
  // area is open, which holds because GenerateBbs() excludes at most 6 of the 40.
  unsigned FirstOpenAreaAfter(unsigned area) const {
    do {
      area = area % kAreaCount + 1;
    } while (excluded_[area]);
    return area;
  }

  std::string& out_;
  BlockFile& file_;
  Random& random_;
  // Indexed by the area number itself, so entry 0 is unused.
  const std::array<bool, kAreaCount + 1>& excluded_;
  CallShape shape_;
  BbsTotals& totals_;
  BoardClock clock_;
};

void WriteSmallFile(const std::string& path, const std::string& text) {
  BlockFile file(path);
  file.Text() = text;
  file.Close();
}

}  // namespace

BbsTotals GenerateBbs(const BbsOptions& options) {
  // An existing directory is reused, and files of the same names in it are overwritten. Only the
  // last part of the path is created, so its parent must exist.
  if (mkdir(options.dir.c_str(), 0777) != 0 && errno != EEXIST) {
    Fail("cannot create " + options.dir + ": " + std::strerror(errno));
  }
  const std::string displayDir = options.dir + "/DISPLAY";
  if (mkdir(displayDir.c_str(), 0777) != 0 && errno != EEXIST) {
    Fail("cannot create " + displayDir + ": " + std::strerror(errno));
  }

  // One sequence feeds the exclusion list and then each log in turn. One more or one fewer draw
  // anywhere shifts everything generated after it.
  Random random(options.seed);

  // Four to six excluded areas, a comment first and an empty line to end the list.
  std::array<bool, kAreaCount + 1> excluded{};
  std::string exclusions =
      "* Areas left out of the daily upload report: sysop, adult and CD-ROM areas\r\n";
  const unsigned excludedCount = random.Between(4, 6);
  for (unsigned n = 0; n < excludedCount;) {
    const unsigned area = random.Between(1, kAreaCount);
    // A repeated area is drawn again without counting, so the list holds exactly excludedCount
    // different areas.
    if (excluded[area]) continue;
    excluded[area] = true;
    AppendNumber(exclusions, area);
    exclusions += "\r\n";
    ++n;
  }
  exclusions += "\r\n";
  WriteSmallFile(options.dir + "/KESTRA.EXC", exclusions);

  // The report path, then the extensions, up to three on a line.
  std::string configuration = "DISPLAY\\NEWUP\r\n";
  for (unsigned log = 1; log <= options.logs; ++log) {
    AppendNumber(configuration, log);
    // Five logs give "1,2,3" on one line and "4,5" on the next; the last number never has a comma
    // after it.
    configuration += (log % 3 == 0 || log == options.logs) ? "\r\n" : ",";
  }
  WriteSmallFile(options.dir + "/KESTRA.DAT", configuration);

  BbsTotals totals;
  for (unsigned log = 1; log <= options.logs; ++log) {
    const std::string path = options.dir + "/ACTIVITY." + std::to_string(log);
    BlockFile file(path);
    LogWriter writer(file, random, excluded, options.shape, totals);
    // Shares of the whole: the later logs make up what integer division leaves over.
    const uint64_t bytes =
        options.size * log / options.logs - options.size * (log - 1) / options.logs;
    // Differences of running totals add up exactly: 10 uploads over 3 logs give 3, then 6 - 3 = 3,
    // then 10 - 6 = 4.
    const uint64_t uploads =
        options.uploads * log / options.logs - options.uploads * (log - 1) / options.logs;
    // Write() takes 0 as size mode, so a log whose share rounds down to 0 asks for one upload
    // instead. Two uploads over three logs have shares 0, 1 and 1, and the first is raised to 1.
    writer.Write(bytes, options.uploads == 0 ? 0 : (uploads == 0 ? 1 : uploads));
    totals.bytes += file.Written();
    // Needed for the tail of the log, since the destructor would discard what is still buffered.
    file.Close();
  }

  return totals;
}

}  // namespace kestra::bench

/*
 * Turns measurements into Markdown text: the machine's description, the commands run, and tables
 * of medians, spreads and ratios. The Print functions share the small helpers at the top, which
 * reduce the samples of one Measurement to single figures. Timed decides which measurements may be
 * reduced, and it is asked before any median is taken. Nothing is kept between calls; each
 * function writes to the stream it is given.
 */
#include "runner/report.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <limits>

#include "runner/number_format.h"
#include "runner/statistics.h"

namespace retroview::bench {
namespace {

// The prefix must stand at the very start of the line. A file that cannot be opened gives the same
// empty string as one without a match.
std::string FirstLineStartingWith(const std::string& path, const std::string& prefix) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "";
}

// Units are decimal, so 1,500,000 bytes are shown from 1.5 as MB, not from 1.43 as MiB.
std::string FileSize(long long bytes) {
  if (bytes >= 1000000) return Significant(static_cast<double>(bytes) / 1e6) + " MB";
  if (bytes >= 1000) return Significant(static_cast<double>(bytes) / 1e3) + " kB";
  return std::to_string(bytes) + " bytes";
}

// Median gives 0 for no samples, and that 0 would become a divisor in the ratios, so callers check
// Timed first.
double MedianMs(const Measurement& m) {
  std::vector<double> times;
  for (const TimedResult& r : m.samples) times.push_back(r.wall_ms);
  return Median(times);
}

// For 10, 11, 12, 13 and 20 ms the quartiles are 11 and 13 and the median 12, so the result is 100
// * 2 / 12, about 17. A single sample gives 0.
double SpreadPercent(const Measurement& m) {
  std::vector<double> times;
  for (const TimedResult& r : m.samples) times.push_back(r.wall_ms);
  return 100 * RelativeSpread(times);
}

double MedianRssMib(const Measurement& m) {
  std::vector<long> sizes;
  for (const TimedResult& r : m.samples) sizes.push_back(r.peak_rss_kib);
  return Median(sizes) / 1024.0;
}

bool Timed(const Measurement& m) { return m.dropped.empty() && !m.samples.empty(); }

// Without a slash rfind returns npos, and adding 1 wraps it to 0, so the whole name is kept.
std::string ProgramName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The dialogue as printf would be given it.
std::string Escaped(const std::string& input) {
  std::string text;
  for (const char c : input) text += c == '\n' ? std::string("\\n") : std::string(1, c);
  return text;
}

// The job as a shell command line.
std::string CommandLine(const TimedJob& job, const std::string& input) {
  std::string line;
  // An input file takes precedence over the dialogue, as it does in RunTimed, so the printed line
  // shows the input that was really used.
  if (job.input_file.empty() && !input.empty()) line = "printf '" + Escaped(input) + "' | ";
  for (size_t i = 0; i < job.stages.size(); ++i) {
    if (i > 0) line += " | ";
    // Each stage must hold at least its program; only that first word loses its directory, the
    // arguments are printed whole.
    line += ProgramName(job.stages[i].front());
    for (size_t a = 1; a < job.stages[i].size(); ++a) line += " " + job.stages[i][a];
  }
  if (!job.input_file.empty()) line += " < " + job.input_file;
  return line;
}

}  // namespace

std::string LoadAverage() {
  std::string one, five, fifteen;
  std::ifstream("/proc/loadavg") >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

std::string MachineLine() {
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::string cpu = FirstLineStartingWith("/proc/cpuinfo", "model name");
  // The line reads "model name", a colon and the processor; only what follows the colon and space
  // is kept. If no line was found, cpu stays empty and is reported as unknown.
  if (const size_t colon = cpu.find(": "); colon != std::string::npos) cpu = cpu.substr(colon + 2);
  utsname system{};
  uname(&system);
  return std::string(date) + ", " + (cpu.empty() ? "unknown processor" : cpu) + ", " +
         std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, Linux " + system.release + ", load average " +
         LoadAverage();
}

void PrintCommands(std::ostream& out, const std::vector<Measurement>& measurements) {
  bool keys_said = false;
  for (const Measurement& m : measurements) {
    if (m.contender.role == Role::viewer) {
      // The first viewer entry stands for all the keys, since their commands differ in one
      // character only; its note is printed once with it.
      if (keys_said) continue;
      keys_said = true;
      // The dialogue is the file name, the key, and the Enter of the final wait.
      std::string dialogue = m.contender.job.input;
      // Overwrites the key after the file name: "/p/a.rgb\n1\n\n" becomes "/p/a.rgb\nK\n\n". The
      // input must have the form ContendersFor gives it, with a newline before the key.
      dialogue[dialogue.find('\n') + 1] = 'K';
      out << "- key K: `" << CommandLine(m.contender.job, dialogue) << "`, K from 1 to 7";
    } else {
      out << "- " << m.contender.label << ": `" << CommandLine(m.contender.job, m.contender.job.input) << "`";
    }
    out << (m.contender.note.empty() ? "" : ", " + m.contender.note) << "\n";
  }
  out << "\n";
}

void PrintModeTable(std::ostream& out, const PictureReport& report) {
  // Stays null when no measurement outside the viewer role was timed; the ratio and verdict
  // columns are then left out of the heading, the separator and the rows alike.
  const Measurement* reference = nullptr;
  for (const Measurement& m : report.measurements)
    if (m.contender.role != Role::viewer && Timed(m)) reference = &m;
  out << "### The command line's modes, " << report.picture.kind << " " << report.picture.Size() << ", "
      << report.rounds << (report.rounds == 1 ? " round\n\n" : " rounds\n\n");
  if (!report.measurements.empty()) {
    const Measurement& first = report.measurements.front();
    // substr(3) drops the "-m " that ModeContendersFor puts before the name, turning "-m vga256"
    // into "vga256".
    out << "Each run as `" << CommandLine(first.contender.job, "") << "`, with the row's mode in place of "
        << first.contender.label.substr(3) << (first.contender.note.empty() ? "" : ", " + first.contender.note)
        << ".\n\n";
  }
  out << "| run | median ms | IQR % | peak RSS MiB |"
      << (reference != nullptr ? " / " + reference->contender.label + " | no slower |" : "") << "\n|---|--:|--:|--:|"
      << (reference != nullptr ? "--:|:-:|" : "") << "\n";
  for (const Measurement& m : report.measurements) {
    if (!Timed(m)) {
      // An untimed mode keeps its row, with as many dashes as the table has columns.
      out << "| " << m.contender.label << " | - | - | - |" << (reference != nullptr ? " - | - |" : "") << "\n";
      continue;
    }
    out << "| " << m.contender.label << " | " << Significant(MedianMs(m)) << " | " << Fixed(SpreadPercent(m), 0)
        << " | " << Fixed(MedianRssMib(m), 1) << " |";
    if (reference != nullptr) {
      const double ratio = MedianMs(m) / MedianMs(*reference);
      // The reference is recognised by its address and gets no verdict on itself. The verdict uses
      // the unrounded ratio, so 1.004 is a "no" although it is printed with two decimals.
      out << " " << Fixed(ratio, 2) << " | " << (&m == reference ? "" : ratio <= 1 ? "yes" : "no") << " |";
    }
    out << "\n";
  }
  out << "\n";
}

void PrintPictureTable(std::ostream& out, const PictureReport& report) {
  const BenchPicture& picture = report.picture;
  out << "### " << picture.kind << " " << picture.Size() << " (" << FileSize(report.file_bytes) << "), "
      << report.rounds << (report.rounds == 1 ? " round\n\n" : " rounds\n\n");
  // These point into the report's own vector, which is not changed here, and their order fixes the
  // order of the ratio columns.
  std::vector<const Measurement*> references;
  for (const Measurement& m : report.measurements) {
    if (m.contender.role != Role::viewer && Timed(m)) references.push_back(&m);
  }
  out << "| run | median ms | IQR % | peak RSS MiB |";
  for (const Measurement* r : references) out << " / " << r->contender.label << " |";
  out << "\n|---|--:|--:|--:|";
  for (size_t i = 0; i < references.size(); ++i) out << "--:|";
  out << "\n";
  for (const Measurement& m : report.measurements) {
    if (!Timed(m)) continue;
    out << "| " << m.contender.label << " | " << Significant(MedianMs(m)) << " | " << Fixed(SpreadPercent(m), 0)
        << " | " << Fixed(MedianRssMib(m), 1) << " |";
    // Only viewer rows are divided by the references; the other rows still write an empty cell for
    // each one, to keep the columns aligned.
    for (const Measurement* r : references) {
      if (m.contender.role == Role::viewer)
        out << " " << Significant(MedianMs(m) / MedianMs(*r)) << "x |";
      else
        out << " |";
    }
    out << "\n";
  }
  // Contenders dropped from the table are named below it with the reason.
  for (const Measurement& m : report.measurements) {
    if (!m.dropped.empty()) out << "\n" << m.contender.label << ": not timed, " << m.dropped << ".";
  }
  out << "\n\n";
}

void PrintSinglePixelLine(std::ostream& out, const PictureReport& report) {
  const Measurement* reader = nullptr;
  // The starting values lie outside any real time, so the first timed key replaces both; slowest
  // still at 0 afterwards means there is no viewer time to report.
  double fastest = std::numeric_limits<double>::max(), slowest = 0;
  for (const Measurement& m : report.measurements) {
    if (!Timed(m)) continue;
    if (m.contender.label == "stdio reader") reader = &m;
    if (m.contender.role != Role::viewer) continue;
    fastest = std::min(fastest, MedianMs(m));
    slowest = std::max(slowest, MedianMs(m));
  }
  if (reader == nullptr || slowest == 0) return;
  const double floor_ms = MedianMs(*reader);
  // With keys from 6 to 9 ms and a reader at 2 ms, the ratios are 3 and 4.5.
  out << "The whole dialogue on the " << report.picture.Size() << " picture, headless: " << Significant(fastest) << "-"
      << Significant(slowest) << " ms over the seven keys, " << Significant(fastest / floor_ms) << "-"
      << Significant(slowest / floor_ms) << "x the C program that reads the file with stdio (" << Significant(floor_ms)
      << " ms).\n\n";
}

}  // namespace retroview::bench

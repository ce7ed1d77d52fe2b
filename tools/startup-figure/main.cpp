// Starts the program several times and prints the time from process start to the first
// frame the module draws, as the median of the runs.
//
//   pagora-startup-figure [--runs N] [--program PATH] [--target MS] [-- program arguments]
//
// Each run starts the program with PAGORA_STARTUP_TRACE=1 and waits for its line
// "pagora-first-frame-ms <ms>" on standard error; the program is then ended. Two figures
// are kept per run: the time this tool measured from starting the process to reading the
// line, and the program's own figure (from the system's process start time, 10 ms steps).
// Without a display the program runs on the off-screen platform.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Options {
    int runs = 7;
    QString program = QStringLiteral(PAGORA_DEFAULT_PROGRAM);
    double targetMs = 300;
    QStringList arguments;
};

// Returns nothing after printing the usage line, which main turns into exit code 2. An unknown
// option is refused, not skipped.
std::optional<Options> parse(const QStringList &args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument and moves the loop index past it, so the value is not read again
        // as an option. At the end of the list it leaves the index alone and returns nothing.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        bool ok = true;
        if (a == QLatin1String("--runs")) {
            const auto v = value();
            // A missing value becomes 0 and is refused by the check below, as are negative
            // numbers; toInt clears ok for text that is not a number.
            options.runs = v ? v->toInt(&ok) : 0;
            ok = ok && options.runs > 0;
        } else if (a == QLatin1String("--program")) {
            const auto v = value();
            ok = v.has_value();
            if (v)
                options.program = *v;
        } else if (a == QLatin1String("--target")) {
            const auto v = value();
            options.targetMs = v ? v->toDouble(&ok) : 0;
        } else if (a == QLatin1String("--")) {
            // Everything after the separator goes to the program unread, even words that look like
            // this tool's options.
            options.arguments = args.mid(i + 1);
            break;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--program PATH] [--target MS] [-- program arguments]\n",
                         qUtf8Printable(args.value(0)));
            return std::nullopt;
        }
    }
    return options;
}

// Takes a copy because it sorts. Seven values give the one at index 3; 10, 20, 30, 40 give (20 +
// 30) / 2 = 25. The list must not be empty, which main ensures: runs is above 0 and a failed run
// returns before this.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double measuredMs = -1;
    double reportedMs = -1;
};

// Returns the figures of one start, or nothing with the reason written to error.
std::optional<Run> runOnce(const Options &options, QString *error)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PAGORA_STARTUP_TRACE"), QStringLiteral("1"));
    // The off-screen platform is chosen only if the environment names neither a display nor a
    // platform, so a caller's own choice stays in force.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Makes canReadLine and readLine below work on standard error, where the marker line arrives.
    process.setReadChannel(QProcess::StandardError);

    QElapsedTimer clock;
    // Started before the process, so the cost of creating it is part of the measured time.
    clock.start();
    process.start(options.program, options.arguments);
    if (!process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(options.program, process.errorString());
        return std::nullopt;
    }

    static const QByteArray marker("pagora-first-frame-ms ");
    QByteArray pending;
    std::optional<Run> run;
    while (!run) {
        // Looks at buffered data first: a line that has already arrived would not wake
        // waitForReadyRead again.
        if (!process.canReadLine() && !process.waitForReadyRead(15000)) {
            *error = process.state() == QProcess::NotRunning
                         ? QStringLiteral("the program ended (code %1) before its first frame")
                               .arg(process.exitCode())
                         : QStringLiteral("no first frame within 15 s");
            break;
        }
        // Several lines can arrive in one read, so all complete ones are checked and those without
        // the marker are dropped. An unfinished line stays buffered until its newline comes.
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(marker)) {
                Run r;
                r.measuredMs = clock.nsecsElapsed() / 1e6;
                r.reportedMs = line.mid(marker.size()).toDouble();
                run = r;
                break;
            }
        }
    }
    // Reached after a frame and after a failed wait alike. The program gets 5 seconds to end by
    // itself before it is killed, so that one run does not linger into the next and disturb its
    // timing.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(app.arguments());
    if (!options)
        return 2;

    std::vector<double> measured;
    std::vector<double> reported;
    for (int i = 1; i <= options->runs; ++i) {
        QString error;
        const auto run = runOnce(*options, &error);
        // One failed run ends the tool with code 1, so a printed median always covers the full
        // number of runs.
        if (!run) {
            std::fprintf(stderr, "run %d: %s\n", i, qUtf8Printable(error));
            return 1;
        }
        std::printf("run %d: %.1f ms (program's own figure %.0f ms)\n", i, run->measuredMs, run->reportedMs);
        measured.push_back(run->measuredMs);
        reported.push_back(run->reportedMs);
    }
    const double m = median(measured);
    // Only the time measured by this tool is held against the target; the program's own figure is
    // for information. Missing the target changes the text but not the exit code.
    std::printf("first frame after start, median of %d runs: %.1f ms (program's own figure %.0f ms); target "
                "%.0f ms: %s\n",
                options->runs, m, median(reported), options->targetMs,
                m <= options->targetMs ? "met" : "NOT met");
    return 0;
}

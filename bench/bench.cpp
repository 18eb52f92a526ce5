// The benchmarks of Vantrel2, in one binary.
//
// The window benchmarks run offscreen (QT_QPA_PLATFORM=offscreen is set in
// main unless the environment names a platform). The two startup benchmarks
// time a fresh process each: this binary started again with
// --startup-child=window or --startup-child=floor, from its spawn until the
// child reports the first paint of its window. Only a fresh process loads
// the toolkit, its font database and the Chinese fonts, as a user's start
// does. After that paint the child watches its event loop and reports, as
// counters, the longest the loop was held (stall_ms, the median of the
// runs, and stall_max_ms) and the time from the paint to a key typed into
// the product field being painted there (key_ms). A fresh process takes 50
// to 100 ms here and the machine's speed drifts from minute to minute, so
// compare the two with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "composer.h"
#include "main_window.h"
#include "qt_floor.h"
#include "translations.h"

extern char** environ;

namespace {

void BM_InMemoryRun(benchmark::State& state) {
    vantrel2::MemoryFields fields;
    for (int box = 1; box <= vantrel2::kBoxCount; ++box) {
        fields.SetBox(box, vantrel2::MemoryFields::Box::Ticked);
    }
    fields.SetProductText(u"椅子");
    vantrel2::ClockGenerator generator;
    for (auto _ : state) {
        vantrel2::faming_Click(fields, generator);
        benchmark::DoNotOptimize(fields.GetResultText());
    }
}
BENCHMARK(BM_InMemoryRun);

// One press of faming on the real window, every box ticked and a product
// typed, with the repaint that the press asks for.
void BM_WindowRun(benchmark::State& state) {
    vantrel2::MainWindow window;
    for (auto* box : window.findChildren<QCheckBox*>()) box->setChecked(true);
    window.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("椅子"));
    auto* faming = window.findChild<QPushButton*>(QStringLiteral("faming"));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        faming->click();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMicrosecond);

// Qt's Chinese texts loaded and installed, as the program's start does once,
// then taken out again.
void BM_LoadQtTranslations(benchmark::State& state) {
    for (auto _ : state) {
        QTranslator* translator = vantrel2::InstallQtTranslations();
        if (translator == nullptr) {
            state.SkipWithError("Qt's translations are not installed");
            return;
        }
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
BENCHMARK(BM_LoadQtTranslations)->Unit(benchmark::kMicrosecond);

// What one startup child measured after its first paint, in milliseconds.
struct Start {
    double longestStall = 0;  // of the event loop
    double keyShown = 0;      // from the first paint
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Spawns this binary as a startup child and times it up to its first paint;
// then reads what the child measured after it.
void TimeStartupChild(benchmark::State& state, const char* kind) {
    const std::string self = "/proc/self/exe";
    const std::string flag = std::string("--startup-child=") + kind;
    std::vector<double> stalls;
    std::vector<double> keys;
    for (auto _ : state) {
        int report[2];
        if (pipe(report) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, report[0]);
        // Qt's start-up chatter would break the table; run the child by hand to see it.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(flag.c_str()), nullptr};

        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        const int failed = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(report[1]);
        char painted = 0;
        const bool reported = !failed && read(report[0], &painted, 1) == 1;
        const auto end = std::chrono::steady_clock::now();
        // The rest, once the child has watched its loop: "stall key\n".
        std::string rest;
        char buffer[64];
        for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
            rest.append(buffer, got);
        close(report[0]);
        int status = 0;
        if (!failed) waitpid(child, &status, 0);
        Start after;
        if (!reported || painted != 'P' || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(rest.c_str(), "%lf %lf", &after.longestStall, &after.keyShown) != 2) {
            state.SkipWithError("the startup child did not report its first paint and after");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        stalls.push_back(after.longestStall);
        keys.push_back(after.keyShown);
    }
    state.counters["stall_ms"] = Median(stalls);
    state.counters["stall_max_ms"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["key_ms"] = Median(keys);
}

// The program's start: Qt's Chinese texts loaded, `main` created, shown and
// painted once.
void BM_WindowStartup(benchmark::State& state) { TimeStartupChild(state, "window"); }
BENCHMARK(BM_WindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the same visible controls written by hand with plain widgets
// and no logic (qt_floor.h).
void BM_FloorWindowStartup(benchmark::State& state) { TimeStartupChild(state, "floor"); }
BENCHMARK(BM_FloorWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// An event posted to the loop every millisecond or so from another thread,
// stamped with its time: how long each waits before the loop delivers it is
// how long the loop was held.
class Probe final : public QEvent {
public:
    static inline const auto kType = static_cast<QEvent::Type>(QEvent::registerEventType());
    Probe() : QEvent(kType), posted(std::chrono::steady_clock::now()) {}
    const std::chrono::steady_clock::time_point posted;
};

// After the first paint: one key typed into the product field, as the
// platform hands it to the focused field (a posted key event, which waits
// in the loop behind whatever the window queued), the probes, and the loop
// until the window has made all it makes and shown the key, and then for a
// while, to see that nothing is left.
class AfterPaint final : public QObject {
public:
    AfterPaint(QLineEdit* product, std::function<bool()> done)
        : product_(product), done_(std::move(done)), painted_(std::chrono::steady_clock::now()) {
        product_->installEventFilter(this);
        QCoreApplication::postEvent(product_, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                            Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::postEvent(product_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A,
                                                            Qt::NoModifier, QStringLiteral("a")));
        prober_ = std::thread([this] {
            while (!stop_) {
                QCoreApplication::postEvent(this, new Probe);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~AfterPaint() override {
        stop_ = true;
        prober_.join();
    }

    double longestStall = 0;
    double keyShown = -1;

protected:
    bool event(QEvent* event) override {
        if (event->type() != Probe::kType) return QObject::event(event);
        const auto now = std::chrono::steady_clock::now();
        longestStall =
            std::max(longestStall, Milliseconds(now - static_cast<Probe*>(event)->posted));
        if (quietSince_ == std::chrono::steady_clock::time_point{} && keyShown >= 0 && done_()) {
            quietSince_ = now;
        }
        if (quietSince_ != std::chrono::steady_clock::time_point{} && now - quietSince_ > kQuiet &&
            now - painted_ > kWatch) {
            QCoreApplication::quit();
        }
        return true;
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (keyShown < 0 && event->type() == QEvent::Paint && !product_->text().isEmpty()) {
            // The paint that shows the key is under way; it is as good as done.
            keyShown = Milliseconds(std::chrono::steady_clock::now() - painted_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window makes what it makes in one step after its first paint, so
    // a short watch sees it all.
    static constexpr auto kQuiet = std::chrono::milliseconds(100);
    static constexpr auto kWatch = std::chrono::milliseconds(250);
    QLineEdit* product_;
    std::function<bool()> done_;
    std::chrono::steady_clock::time_point painted_;
    std::chrono::steady_clock::time_point quietSince_{};
    std::atomic<bool> stop_ = false;
    std::thread prober_;
};

// Flags the first paint of one widget.
class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// A startup child: builds its window, runs the event loop until the window
// has painted and tells the parent; then watches the loop after that paint,
// prints what it saw and ends without tearing anything down.
[[noreturn]] void RunStartupChild(int argc, char** argv, std::string_view kind) {
    QApplication app(argc, argv);
    FirstPaint watch;
    QWidget* window = nullptr;
    QLineEdit* product = nullptr;
    std::function<bool()> done;
    if (kind == "window") {
        vantrel2::InstallQtTranslations();
        window = new vantrel2::MainWindow;
        product = window->findChild<QLineEdit*>(QStringLiteral("Text3"));
        // The last word slot made: nothing is left to make.
        done = [window] {
            return window->findChild<QLineEdit*>(QStringLiteral("Text1(60)")) != nullptr;
        };
    } else {
        auto* floor = new vantrel2::bench::FloorWindow;
        window = floor;
        product = floor->ProductField();
        done = [] { return true; };
    }
    window->installEventFilter(&watch);
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fputc('P', stdout);
    std::fflush(stdout);
    {
        AfterPaint after(product, done);
        QCoreApplication::exec();
        std::printf("%.3f %.3f\n", after.longestStall, after.keyShown);
    }
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--startup-child=")) {
            RunStartupChild(argc, argv, arg.substr(std::strlen("--startup-child=")));
        }
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

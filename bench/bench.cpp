// The benchmarks of Vantrel2, in one binary.
//
// The window benchmarks run offscreen (QT_QPA_PLATFORM=offscreen is set in
// main unless the environment names a platform). The two startup benchmarks
// time a fresh process each: this binary started again with
// --startup-child=window or --startup-child=empty, from its spawn until the
// child reports the first paint of its window. Only a fresh process loads
// the toolkit, its font database and the Chinese fonts, as a user's start
// does. A fresh process takes 50 to 100 ms here and the machine's speed
// drifts from minute to minute, so compare the two with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "composer.h"
#include "main_window.h"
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

// Spawns this binary as a startup child and times it up to its first paint.
void TimeStartupChild(benchmark::State& state, const char* kind) {
    const std::string self = "/proc/self/exe";
    const std::string flag = std::string("--startup-child=") + kind;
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
        close(report[0]);
        int status = 0;
        if (!failed) waitpid(child, &status, 0);
        if (!reported || painted != 'P' || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the startup child did not report its first paint");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// The program's start: Qt's Chinese texts loaded, `main` created, shown and
// painted once.
void BM_WindowStartup(benchmark::State& state) { TimeStartupChild(state, "window"); }
BENCHMARK(BM_WindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

// The toolkit's floor: a bare window of the same size with one label of
// Chinese text, so that it loads the Chinese fonts too.
void BM_EmptyWindowStartup(benchmark::State& state) { TimeStartupChild(state, "empty"); }
BENCHMARK(BM_EmptyWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond);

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
// has painted, tells the parent and ends without tearing anything down.
[[noreturn]] void RunStartupChild(int argc, char** argv, std::string_view kind) {
    QApplication app(argc, argv);
    FirstPaint watch;
    QWidget* window = nullptr;
    if (kind == "window") {
        vantrel2::InstallQtTranslations();
        window = new vantrel2::MainWindow;
    } else {
        window = new QWidget;
        window->resize(690, 244);
        new QLabel(QStringLiteral("笨！快发明：老虎形红色的椅子"), window);
        window->show();
    }
    window->installEventFilter(&watch);
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::fputc('P', stdout);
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

// The terminal mode of the real executable: `interpret --console [--quiet] FILE.bas` with no
// display, its standard output, standard error and exit status.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs the executable with `arguments`, `input` on its standard input, no display.
Outcome RunInterpreter(const std::vector<std::string>& arguments, const std::string& input) {
    const std::string inputFile = ::testing::TempDir() + "console_input" + std::to_string(::getpid()) + ".txt";
    std::ofstream(inputFile, std::ios::binary) << input;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        std::FILE* in = std::fopen(inputFile.c_str(), "rb");
        if (in) ::dup2(::fileno(in), STDIN_FILENO);
        ::close(out[0]), ::close(err[0]);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        const std::string program = std::string(KV_BINARY_DIR) + "/interpret";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::chdir(KV_BINARY_DIR);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]), ::close(err[1]);
    Outcome outcome;
    outcome.out = ReadAll(out[0]);
    outcome.err = ReadAll(err[0]);
    ::close(out[0]), ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A program file of this test process (the tests run side by side).
std::string Program(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ConsoleMode, PrintWritesUtf8LinesAndInputReadsStandardInput) {
    const std::string file = Program("hello.bas",
                                     "10 PRINT \"Ahoj, ťava!\"; 12\n20 INPUT \"NAME\"; N$, A\n"
                                     "30 PRINT TAB(3); N$; A * 2\n40 PRINT \"A\",\"B\"\n");
    const Outcome o = RunInterpreter({"--console", "--quiet", file}, "Eva, 21\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "Ahoj, ťava! 12\nNAME? Eva, 21\n   Eva 42\nA             B\n");
    EXPECT_EQ(o.err, "");
}

TEST(ConsoleMode, ExitStatusTellsHowTheRunEnded) {
    struct Case {
        std::vector<std::string> arguments;
        std::string program, input;
        int status;
        std::string out, lineInMessage;
    };
    const std::string loops = Program("loops.bas", "10 PRINT \"x\"\n20 GOTO 20\n");
    const Case cases[] = {
        // ended
        {{"--console", "--quiet"}, "10 PRINT 1\n20 END\n30 PRINT 2\n", "", 0, " 1\n", ""},
        // refused at load, naming the line, with nothing printed
        {{"--console", "--quiet"}, "10 PRINT \"a\"\n20 IF X = 1 THEN\n30 PRINT \"b\"\n", "", 1, "", "20"},
        // a run error, naming its line, after what was printed
        {{"--console", "--quiet"}, "10 PRINT \"a\"\n20 PRINT 1 / 0\n", "", 1, "a\n", "20"},
        // standard input ended while INPUT waited
        {{"--console", "--quiet"}, "10 INPUT A\n20 PRINT A\n30 INPUT B\n", "7\n", 3, "? 7\n 7\n? \n", ""},
        // the statement limit
        {{"--console", "--quiet", "--max-steps", "1000"}, "10 PRINT \"x\"\n20 GOTO 20\n", "", 4, "x\n", "20"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(Program("case" + std::to_string(n++) + ".bas", c.program));
        const Outcome o = RunInterpreter(arguments, c.input);
        EXPECT_EQ(o.status, c.status) << c.program << o.err;
        EXPECT_EQ(o.out, c.out) << c.program;
        if (c.status != 0) {
            EXPECT_NE(o.err.find(c.lineInMessage), std::string::npos) << o.err;
        }
    }
    // A wrong command line.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--console"}, {"--console", "--loud", loops}, {"--console", "--max-steps", "x", loops}}) {
        const Outcome o = RunInterpreter(arguments, "");
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("usage"), std::string::npos);
    }
}

// Without --quiet the voice and the sounds are set up as the settings say, still with no
// display.
TEST(ConsoleMode, SpeaksWithoutADisplay) {
    const Outcome o = RunInterpreter({"--console", Program("speak.bas", "10 PRINT \"hello\"\n20 BEEP\n")}, "");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "hello\n");
}

}  // namespace

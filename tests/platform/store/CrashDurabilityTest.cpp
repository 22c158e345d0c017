// kill -9 of a real process that is writing to the save: whatever set had returned before the
// kill must be there on the next open, and the file must never be corrupt.
//
// The outcome does not depend on timing: the kill moment is random (seeded), but the checks
// hold for a kill at any moment, including during open, during a set and during a WAL
// checkpoint.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "platform/store/PreferenceStore.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace sf {
namespace {

// The child: continues the count from the save and reports each completed iteration
// through the pipe (4-byte writes, atomic on a pipe). Never returns.
[[noreturn]] void runWriter(const std::string& path, int reportFd) {
    std::string message;
    auto store = PreferenceStore::openFile(path, &message);
    if (!message.empty() || !store->isPersistent()) _exit(3);
    const int32_t start = store->getInt("k");
    // Finish the iteration an earlier kill may have cut between k and f, so f trails k by
    // at most one iteration at every moment of every round.
    store->setFloat("f", static_cast<float>(start));
    for (int32_t i = start + 1;; ++i) {
        store->setInt("k", i);
        store->setFloat("f", static_cast<float>(i));
        store->setInt("slot" + std::to_string(i % 16), i);  // spreads writes over more rows
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

// Reads whatever reports are available until `deadline`, keeping the latest.
void readReportsUntil(int fd, std::chrono::steady_clock::time_point deadline, int32_t& last) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return;
        int32_t buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return;
        last = buf[n / static_cast<ssize_t>(sizeof(int32_t)) - 1];
    }
}

// Forks a child that runs `body(path, reportFd)` (it never returns); the read end of its report
// pipe goes to `reports`. -1 when the pipe or the fork fails.
pid_t startWriter(const std::string& path, void (*body)(const std::string&, int), int& reports) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        body(path, fds[1]);
    }
    close(fds[1]);
    reports = fds[0];
    return child;
}

// Kills the child with SIGKILL and reaps it; its wait status (-1 when it cannot be reaped).
int killAndReap(pid_t child) {
    int status = -1;
    if (kill(child, SIGKILL) != 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
}

TEST(CrashDurability, SetsThatReturnedSurviveKillNine) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    std::mt19937 rng(20240611);
    int32_t lastReported = 0;  // across rounds: the file only ever moves forward
    int roundsWithProgress = 0;

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports = -1;
        const pid_t child = startWriter(path, runWriter, reports);
        ASSERT_GE(child, 0);

        const int32_t before = lastReported;
        // Odd rounds may kill while the child is still opening the save; even rounds wait
        // for its first completed iteration, then kill a few to tens of ms later.
        if (round % 2 == 0) {
            int32_t first = 0;
            ASSERT_EQ(read(reports, &first, sizeof first), static_cast<ssize_t>(sizeof first))
                << "writer died before completing a set";
            lastReported = first;
        }
        int delayMs = round % 2 == 0 ? std::uniform_int_distribution<int>(2, 40)(rng)
                                     : std::uniform_int_distribution<int>(0, 6)(rng);
        readReportsUntil(reports, std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), lastReported);
        const int status = killAndReap(child);
        ASSERT_NE(status, -1);
        // Exiting by itself means the writer hit an error (exit code tells which).
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        // Reports written before the kill are still in the pipe.
        readReportsUntil(reports, std::chrono::steady_clock::now() + std::chrono::seconds(5), lastReported);
        close(reports);
        if (lastReported > before) ++roundsWithProgress;

        std::string message = "unset";
        auto store = PreferenceStore::openFile(path, &message);
        ASSERT_EQ(message, "") << "save damaged by the kill";
        ASSERT_TRUE(store->isPersistent());
        const int32_t k = store->getInt("k");
        const float f = store->getFloat("f");
        // Each iteration sets k, then f, then reports; so at most the one unreported
        // iteration can be ahead, and f trails k by at most one.
        EXPECT_GE(k, lastReported);
        EXPECT_LE(k, lastReported + 1);
        if (k > 0) {
            EXPECT_TRUE(f == static_cast<float>(k) || f == static_cast<float>(k - 1)) << k << " " << f;
        }
        lastReported = k;  // the next child continues from the stored value
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    // Even rounds always make progress (they wait for a completed iteration).
    EXPECT_GE(roundsWithProgress, 10);
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "prefs.db.corrupt").empty());
}

// The child of the test below: a store written behind, each iteration a group that sets k and
// f together, then n alone; every 50 iterations a flush, whose count it reports. Never returns.
[[noreturn]] void runBehindWriter(const std::string& path, int reportFd) {
    std::string message;
    auto store = PreferenceStore::openFile(path, &message, PreferenceStore::Writes::Behind);
    if (!message.empty() || !store->isPersistent()) _exit(3);
    store->setInt("n", store->getInt("k"));  // finishes an iteration a kill cut after its group
    for (int32_t i = store->getInt("k") + 1;; ++i) {
        {
            PreferenceStore::WriteGroup group(store.get());
            store->setInt("k", i);
            store->setFloat("f", static_cast<float>(i));
        }
        store->setInt("n", i);
        if (i % 50 == 0) {
            if (!store->flush()) _exit(5);
            if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
    }
}

// A store written behind and killed at random moments: the file holds the state of a moment
// between groups (k and f always agree, n is k or the one before, nothing goes backwards), and
// everything before the last completed flush.
TEST(CrashDurability, WrittenBehindTheSaveHoldsAMomentBetweenGroups) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    std::mt19937 rng(20261225);
    int32_t stored = 0;
    int roundsWithProgress = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports = -1;
        const pid_t child = startWriter(path, runBehindWriter, reports);
        ASSERT_GE(child, 0);
        int32_t flushed = stored;
        ASSERT_EQ(read(reports, &flushed, sizeof flushed), static_cast<ssize_t>(sizeof flushed))
            << "writer died before its first flush";
        readReportsUntil(reports, std::chrono::steady_clock::now() +
                                     std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 30)(rng)),
                         flushed);
        const int status = killAndReap(child);
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        readReportsUntil(reports, std::chrono::steady_clock::now() + std::chrono::seconds(5), flushed);
        close(reports);

        std::string message = "unset";
        auto store = PreferenceStore::openFile(path, &message);
        ASSERT_EQ(message, "") << "save damaged by the kill";
        const int32_t k = store->getInt("k");
        EXPECT_GE(k, flushed);
        EXPECT_EQ(store->getFloat("f"), static_cast<float>(k));
        const int32_t n = store->getInt("n");
        EXPECT_TRUE(n == k || n == k - 1) << k << " " << n;
        EXPECT_GE(k, stored);
        if (k > stored) ++roundsWithProgress;
        stored = k;
    }
    EXPECT_EQ(roundsWithProgress, 12);
}

}  // namespace
}  // namespace sf

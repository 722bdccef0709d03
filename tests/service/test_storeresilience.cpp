// The store under faults a host meets: a database file that was read-only for a while, and a
// write lock held by another process while members fetch their indexes.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "service/ledger.h"
#include "service/sqlitestore.h"
#include "servicefixture.h"
#include "support/tempdir.h"

namespace corvada::service::test {
namespace {

using corvada::test::TempDir;

// File modes mean nothing to root, so the case runs in a child process as an unprivileged
// user when the tests run as root. work returns "" or what went wrong.
std::string asUnprivileged(const TempDir& dir, const std::function<std::string()>& work) {
    if (geteuid() != 0) return work();
    const uid_t nobody = 65534;
    if (chown(dir.path().c_str(), nobody, nobody) != 0) return "cannot hand the folder over";
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string problem = (setgid(nobody) == 0 && setuid(nobody) == 0)
                                  ? work()
                                  : std::string("cannot become unprivileged");
        if (write(channel[1], problem.data(), problem.size()) < 0) _exit(2);
        _exit(0);
    }
    close(channel[1]);
    std::string problem;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) problem.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child process failed";
    return problem;
}

std::string mintOne(Store& store) {
    try {
        store.write([](Connection& db) { mintCode(db, 100); });
        return "";
    } catch (const StoreError& e) {
        return e.what();
    }
}

bool writable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR);  // absent counts as fine
}

TEST(StoreResilience, ConnectionOpenedWhileReadOnlyIsNotReusedForWrites) {
    TempDir dir;
    std::string problem = asUnprivileged(dir, [&]() -> std::string {
        const std::string path = dir.file("store.db");
        SqliteStore store(path);
        chmod(path.c_str(), 0444);
        // One read holds the pooled connection, so a second read opens a new one while the
        // file is read-only; that one goes back to the pool first.
        std::mutex m;
        std::condition_variable cv;
        bool holding = false, done = false;
        std::thread holder([&] {
            store.read([&](Connection&) {
                std::unique_lock lock(m);
                holding = true;
                cv.notify_all();
                cv.wait(lock, [&] { return done; });
            });
        });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return holding; });
        }
        store.read([](Connection&) {});
        chmod(path.c_str(), 0644);
        std::string written = mintOne(store);
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_all();
        holder.join();
        if (!written.empty()) return "write after the file became writable: " + written;
        return mintOne(store);
    });
    EXPECT_EQ(problem, "");
}

TEST(StoreResilience, FailedStartOnReadOnlyFileNamesItAndLeavesNoReadOnlySideFiles) {
    TempDir dir;
    std::string problem = asUnprivileged(dir, [&]() -> std::string {
        const std::string path = dir.file("store.db");
        { SqliteStore created(path); }
        chmod(path.c_str(), 0444);
        try {
            SqliteStore refused(path);
            return "a read-only store started";
        } catch (const StoreError& e) {
            if (std::string(e.what()).find(path) == std::string::npos)
                return std::string("the error does not name the file: ") + e.what();
        }
        if (!writable(path + "-wal") || !writable(path + "-shm"))
            return "side files were left read-only";
        chmod(path.c_str(), 0644);
        SqliteStore again(path);
        return mintOne(again);
    });
    EXPECT_EQ(problem, "");
}

class HeldWriteLock : public ServiceTest {
protected:
    TempDir dir;
};

TEST_F(HeldWriteLock, DoesNotStopIndexReads) {
    Options o;
    o.dbPath = dir.file("service.db");
    startService(o);
    TestForum cached = createForum("CachedIndexForum");
    TestForum stored = createForum("StoredIndexForum");
    ASSERT_NE(index(cached, cached.creator), "");  // now held in memory

    // Another process holds the write lock: writers wait for it, up to the busy time-out.
    std::vector<std::string> codes;
    for (int i = 0; i < 8; ++i) codes.push_back(service->mintQuibs(10));
    std::vector<std::thread> writers;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(o.dbPath.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const auto& code : codes)
        writers.emplace_back(
            [&, code] { post("/addQuibs2Forum.php", {{"fid", cached.id}, {"kc", code}}); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the writers queue up

    httplib::Client reader(service->baseUrl());
    reader.set_read_timeout(5, 0);  // well below the writers' wait
    auto fetch = [&](const TestForum& f) {
        httplib::Params fields{{"u", f.creator}, {"ph", f.phash}, {"fid", f.id}, {"now", "today"}};
        return reader.Post("/getcompiledIndex.php", fields);
    };
    for (const TestForum* f : {&cached, &stored}) {
        auto res = fetch(*f);
        ASSERT_TRUE(res) << f->id << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->body, "100000,0\n") << f->id;
    }
    httplib::Params check{{"u", stored.creator}, {"ph", stored.phash}, {"fid", stored.id},
                          {"n", kTime}};
    auto verified = reader.Post("/verifyuserforum.php", check);
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->status, 200);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (auto& t : writers) t.join();
    EXPECT_EQ(service->balance(cached.id), 100000 + 8 * 10);
    EXPECT_EQ(index(cached, cached.creator), "100080,0\n");
}

}  // namespace
}  // namespace corvada::service::test

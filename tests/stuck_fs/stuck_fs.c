// A file system for the tests of a disk that stops answering: it passes every call through to a
// folder (its first argument) until a file (its second argument) exists, and from then on holds
// every call for as long as that file is there, as a network or FUSE mount does when its server
// is gone. Ending this process (or unmounting) lets the held calls fail.
//
//   vantler_stuck_fs BACKING_FOLDER STOP_FILE MOUNT_POINT
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse3/fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Set by main before fuse_main starts and only read after that, so handlers running on several
// FUSE threads share it and stop_file without a lock.
static char backing[PATH_MAX];
static char stop_file[PATH_MAX];

// Holds the caller while the stop file exists.
static void hold_while_stopped(void) {
    struct stat st;
    // Looks again every 50 ms. lstat does not follow a link, so even a dangling link counts as the
    // stop file, and any lstat failure lets the caller go on. The stop file has to lie outside the
    // mount, or this lstat would itself be a call to this process.
    while (lstat(stop_file, &st) == 0)
        usleep(50 * 1000);
}

// FUSE paths start with a slash, so plain joining is enough: "/srv/b" and "/a/c" give
// "/srv/b/a/c", and the root gives "/srv/b/".
static void real_path(char out[PATH_MAX], const char* path) {
    snprintf(out, PATH_MAX, "%s%s", backing, path);
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    // lstat reports a link as a link, which makes the kernel ask fs_readlink for its target. As in
    // the other handlers, failure is returned as a negative errno.
    return lstat(p, st) == 0 ? 0 : -errno;
}

static int fs_readlink(const char* path, char* buf, size_t size) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    // readlink adds no terminator and FUSE expects one, so a byte is kept back for it.
    const ssize_t n = readlink(p, buf, size - 1);
    if (n < 0)
        return -errno;
    buf[n] = '\0';
    return 0;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    DIR* dir = opendir(p);
    if (!dir)
        return -errno;
    struct dirent* e;
    while ((e = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = e->d_ino;
        // d_type holds the file type bits of a mode moved down by 12: DT_DIR is 4, and 4 << 12 is
        // 0x4000, S_IFDIR.
        st.st_mode = (mode_t)(e->d_type << 12);
        // The offset of 0 has the library collect the whole listing in one call, which is why this
        // handler can ignore its own offset.
        if (fill(buf, e->d_name, &st, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int fs_mkdir(const char* path, mode_t mode) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    return mkdir(p, mode) == 0 ? 0 : -errno;
}

static int fs_unlink(const char* path) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    return unlink(p) == 0 ? 0 : -errno;
}

static int fs_rmdir(const char* path) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    return rmdir(p) == 0 ? 0 : -errno;
}

static int fs_rename(const char* from, const char* to, unsigned int flags) {
    hold_while_stopped();
    char a[PATH_MAX], b[PATH_MAX];
    real_path(a, from);
    real_path(b, to);
    // renameat2 carries the flags, such as RENAME_NOREPLACE, that plain rename cannot take. Both
    // paths are absolute, so AT_FDCWD plays no part.
    return syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, flags) == 0 ? 0 : -errno;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    const int fd = open(p, fi->flags);
    if (fd < 0)
        return -errno;
    // The descriptor stays in fh until fs_release closes it. fs_read and fs_write use it instead
    // of the path, so an open file goes on working after a rename or unlink.
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    const int fd = open(p, fi->flags, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    hold_while_stopped();
    // pread takes its own offset, so parallel reads of one open file do not disturb each other
    // through a shared position.
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_write(const char* path, const char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)path;
    hold_while_stopped();
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    // Closes without holding, so a descriptor is given back even while the stop file exists.
    close((int)fi->fh);
    return 0;
}

static int fs_statfs(const char* path, struct statvfs* st) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    return statvfs(p, st) == 0 ? 0 : -errno;
}

static int fs_access(const char* path, int mask) {
    hold_while_stopped();
    char p[PATH_MAX];
    real_path(p, path);
    return access(p, mask) == 0 ? 0 : -errno;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    // Every call reaches this process: nothing is answered from the kernel's caches.
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    // Has the library pass on the inode numbers the handlers fill in instead of making up its own.
    cfg->use_ino = 1;
    return NULL;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readlink = fs_readlink,
    .mkdir = fs_mkdir,
    .unlink = fs_unlink,
    .rmdir = fs_rmdir,
    .rename = fs_rename,
    .open = fs_open,
    .read = fs_read,
    .write = fs_write,
    .statfs = fs_statfs,
    .release = fs_release,
    .readdir = fs_readdir,
    .init = fs_init,
    .access = fs_access,
    .create = fs_create,
};

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s BACKING_FOLDER STOP_FILE MOUNT_POINT\n", argv[0]);
        return 2;
    }
    if (!realpath(argv[1], backing)) {
        perror(argv[1]);
        return 2;
    }
    // Copied without realpath, which would fail because the file need not exist yet.
    snprintf(stop_file, sizeof stop_file, "%s", argv[2]);
    // -f keeps the file system in this very process, so ending it ends the mount.
    // default_permissions has the kernel check access against the modes from fs_getattr.
    char* fuse_argv[] = {argv[0], "-f", "-o", "default_permissions", argv[3], NULL};
    return fuse_main(5, fuse_argv, &operations, NULL);
}

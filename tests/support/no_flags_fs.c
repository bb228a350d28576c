// A FUSE file system for the tests, over a folder of the real disk, that behaves as many
// FUSE volumes (ntfs-3g among them) do: renameat2 with any flag fails with EINVAL, and only
// plain rename(2) works. With "-o fold" it also ignores letter case as such volumes do: a name
// finds the entry spelled with other case, and renaming an entry onto another spelling of
// itself succeeds without changing the spelling, so that a case change takes a temporary name.
//
// With "-o refuse=PREFIX", a rename from a name that starts with PREFIX fails with EIO, as on
// a volume that turns against the program halfway.
//
//   vantler_no_flags_fs BACKING_FOLDER MOUNT_POINT [-o fold] [-o refuse=PREFIX]
//
// It runs in the foreground until unmounted.
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

static char backing[PATH_MAX];
static int fold = 0;
static const char* refused_prefix = NULL;

// The backing path of `path`; with fold, each component takes the spelling of an entry that
// matches it ignoring case, when there is one.
static void resolve(const char* path, char* out) {
    snprintf(out, PATH_MAX, "%s", backing);
    const char* at = path;
    while (*at == '/')
        ++at;
    while (*at) {
        const char* end = strchr(at, '/');
        size_t length = end ? (size_t)(end - at) : strlen(at);
        char name[NAME_MAX + 1];
        if (length > NAME_MAX)
            length = NAME_MAX;
        memcpy(name, at, length);
        name[length] = 0;
        if (fold) {
            char probe[PATH_MAX];
            snprintf(probe, sizeof probe, "%s/%s", out, name);
            struct stat st;
            if (lstat(probe, &st) != 0) {
                DIR* dir = opendir(out);
                if (dir) {
                    struct dirent* entry;
                    while ((entry = readdir(dir)))
                        if (strcasecmp(entry->d_name, name) == 0) {
                            snprintf(name, sizeof name, "%s", entry->d_name);
                            break;
                        }
                    closedir(dir);
                }
            }
        }
        size_t used = strlen(out);
        snprintf(out + used, PATH_MAX - used, "/%s", name);
        at += length;
        while (*at == '/')
            ++at;
    }
}

static int fs_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    resolve(path, real);
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int fs_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t offset,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset;
    (void)fi;
    (void)flags;
    char real[PATH_MAX];
    resolve(path, real);
    DIR* dir = opendir(real);
    if (!dir)
        return -errno;
    struct dirent* entry;
    while ((entry = readdir(dir))) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = (mode_t)(entry->d_type << 12);
        if (fill(buf, entry->d_name, &st, 0, 0))
            break;
    }
    closedir(dir);
    return 0;
}

static int fs_open(const char* path, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    resolve(path, real);
    const int fd = open(real, fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    resolve(path, real);
    const int fd = open(real, fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    return 0;
}

static int fs_read(const char* path, char* buf, size_t size, off_t offset,
                   struct fuse_file_info* fi) {
    (void)path;
    const ssize_t n = pread((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_write(const char* path, const char* buf, size_t size, off_t offset,
                    struct fuse_file_info* fi) {
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, offset);
    return n < 0 ? -errno : (int)n;
}

static int fs_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int fs_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    if (fi)
        return ftruncate((int)fi->fh, size) == 0 ? 0 : -errno;
    char real[PATH_MAX];
    resolve(path, real);
    return truncate(real, size) == 0 ? 0 : -errno;
}

static int fs_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    resolve(path, real);
    return utimensat(AT_FDCWD, real, tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : -errno;
}

static int fs_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    resolve(path, real);
    return chmod(real, mode) == 0 ? 0 : -errno;
}

static int fs_unlink(const char* path) {
    char real[PATH_MAX];
    resolve(path, real);
    return unlink(real) == 0 ? 0 : -errno;
}

static int fs_mkdir(const char* path, mode_t mode) {
    char real[PATH_MAX];
    resolve(path, real);
    return mkdir(real, mode) == 0 ? 0 : -errno;
}

static int fs_rmdir(const char* path) {
    char real[PATH_MAX];
    resolve(path, real);
    return rmdir(real) == 0 ? 0 : -errno;
}

static int fs_rename(const char* from, const char* to, unsigned int flags) {
    if (flags != 0)
        return -EINVAL;
    const char* name = strrchr(from, '/');
    name = name ? name + 1 : from;
    if (refused_prefix && strncmp(name, refused_prefix, strlen(refused_prefix)) == 0)
        return -EIO;
    char real_from[PATH_MAX], real_to[PATH_MAX];
    resolve(from, real_from);
    resolve(to, real_to);
    // Another spelling of the entry itself: done, and the spelling stays.
    if (strcmp(real_from, real_to) == 0)
        return 0;
    return rename(real_from, real_to) == 0 ? 0 : -errno;
}

static void* fs_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
    (void)conn;
    // The kernel asks for every name each time: with fold, its cache would otherwise keep
    // spellings this file system does not have.
    cfg->use_ino = 1;
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    return NULL;
}

static const struct fuse_operations operations = {
    .getattr = fs_getattr,
    .readdir = fs_readdir,
    .open = fs_open,
    .create = fs_create,
    .read = fs_read,
    .write = fs_write,
    .release = fs_release,
    .truncate = fs_truncate,
    .utimens = fs_utimens,
    .chmod = fs_chmod,
    .unlink = fs_unlink,
    .mkdir = fs_mkdir,
    .rmdir = fs_rmdir,
    .rename = fs_rename,
    .init = fs_init,
};

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s BACKING_FOLDER MOUNT_POINT [-o fold] [-o refuse=PREFIX]\n",
                argv[0]);
        return 2;
    }
    if (!realpath(argv[1], backing)) {
        perror(argv[1]);
        return 2;
    }
    for (int i = 3; i + 1 < argc; ++i) {
        if (strcmp(argv[i], "-o") != 0)
            continue;
        if (strcmp(argv[i + 1], "fold") == 0)
            fold = 1;
        else if (strncmp(argv[i + 1], "refuse=", 7) == 0)
            refused_prefix = argv[i + 1] + 7;
    }
    // Single-threaded, in the foreground, for the mount point alone.
    char* args[] = {argv[0], "-f", "-s", argv[2], NULL};
    return fuse_main(4, args, &operations, NULL);
}

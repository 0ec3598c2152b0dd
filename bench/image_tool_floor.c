/* The floors of orbisdisk-image's commands: the least a process can do for the same result.
 *   image_tool_floor create IMAGE FILE...   read each file whole, write the image to a temporary
 *                                           file in one write, rename it over IMAGE
 *   image_tool_floor list IMAGE             one open, one read and one close of the image, then a
 *                                           line per directory entry in use
 *   image_tool_floor extract IMAGE DIR      one read of the image; each file's chain into a buffer,
 *                                           written to a temporary file in DIR and renamed
 *   image_tool_floor extract-direct IMAGE DIR
 *                                           one open, one read and one close of the image; each
 *                                           file written with one open (O_TRUNC), one write and
 *                                           one close, as tools that write no temporary file do
 *   image_tool_floor extract-safe IMAGE DIR the least a safe write can do per file: look at what
 *                                           is in the way, a temporary file of mode 0600, one
 *                                           write, its mode, close, rename over the name
 *   image_tool_floor add-safe IMAGE FILE    read the image and the file once each, put the file's
 *                                           bytes into free sectors, write the image once to a
 *                                           temporary file and rename it over IMAGE
 *   image_tool_floor delete-safe IMAGE NAME read the image once, mark the entry deleted, write it
 *                                           likewise
 *   image_tool_floor add | delete           the same, the image written once in place (one open,
 *                                           one write, one close), which keeps no older image
 * Single density only (the benchmark's images); no checks a real tool needs. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define IMAGE_SIZE 92176
#define SECTOR 128
#define DIRECTORY (16 + 360 * SECTOR)

static unsigned char image[IMAGE_SIZE];

static int ReadWhole(const char *path, unsigned char *into, size_t room) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return -1;
  ssize_t n = read(fd, into, room);
  close(fd);
  return (int)n;
}

static int WriteReplacing(int dirFd, const char *name, const unsigned char *bytes, size_t n) {
  char temp[64];
  snprintf(temp, sizeof temp, ".floor-%d.tmp", (int)getpid());
  int fd = openat(dirFd, temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return -1;
  if (write(fd, bytes, n) != (ssize_t)n) return close(fd), -1;
  if (close(fd) != 0) return -1;
  return renameat(dirFd, temp, dirFd, name);
}

/* What a safe write cannot do without: a look at what stands at the name (to keep its mode), a
 * file only its writer may read while it is written, its mode once complete, the rename. */
static int WriteSafely(int dirFd, const char *name, const unsigned char *bytes, size_t n) {
  struct stat st;
  mode_t mode = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? st.st_mode & 07777 : 0644;
  char temp[64];
  snprintf(temp, sizeof temp, ".floor-%d.tmp", (int)getpid());
  int fd = openat(dirFd, temp, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return -1;
  if (write(fd, bytes, n) != (ssize_t)n || fchmod(fd, mode) != 0) return close(fd), -1;
  if (close(fd) != 0) return -1;
  return renameat(dirFd, temp, dirFd, name);
}

static int WriteDirectly(int dirFd, const char *name, const unsigned char *bytes, size_t n) {
  int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return -1;
  if (write(fd, bytes, n) != (ssize_t)n) return close(fd), -1;
  return close(fd);
}

static int WriteInPlace(const char *path, const unsigned char *bytes, size_t n) {
  int fd = open(path, O_WRONLY);
  if (fd < 0) return -1;
  if (write(fd, bytes, n) != (ssize_t)n) return close(fd), -1;
  return close(fd);
}

static int Create(int argc, char **argv) {
  size_t at = 16 + 3 * SECTOR;
  for (int i = 3; i < argc; ++i) {
    int n = ReadWhole(argv[i], image + at, sizeof image - at);
    if (n < 0) return 1;
    at += (size_t)n;
  }
  memset(image, 0x96, 2);
  return WriteReplacing(AT_FDCWD, argv[2], image, sizeof image) == 0 ? 0 : 1;
}

static int List(char **argv) {
  if (ReadWhole(argv[2], image, sizeof image) != IMAGE_SIZE) return 1;
  printf("density: single\ntotal sectors: %d\nfree sectors: %d\n", image[16 + 359 * SECTOR + 1] | image[16 + 359 * SECTOR + 2] << 8,
         image[16 + 359 * SECTOR + 3] | image[16 + 359 * SECTOR + 4] << 8);
  for (int e = 0; e < 64; ++e) {
    const unsigned char *d = image + DIRECTORY + e * 16;
    if (d[0] == 0x42) printf("%.8s.%.3s %5u %5u\n", (const char *)d + 5, (const char *)d + 13, d[1] | d[2] << 8, d[3] | d[4] << 8);
  }
  return 0;
}

/* The name of directory entry `d` with its dot: "F1.BIN". */
static void NameOf(const unsigned char *d, char name[13]) {
  int k = 0;
  for (int i = 0; i < 8 && d[5 + i] != ' '; ++i) name[k++] = (char)d[5 + i];
  name[k++] = '.';
  for (int i = 0; i < 3 && d[13 + i] != ' '; ++i) name[k++] = (char)d[13 + i];
  name[k] = 0;
}

static int Extract(char **argv, int (*put)(int, const char *, const unsigned char *, size_t)) {
  static unsigned char file[IMAGE_SIZE];
  if (ReadWhole(argv[2], image, sizeof image) != IMAGE_SIZE) return 1;
  int dirFd = open(argv[3], O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return 1;
  for (int e = 0; e < 64; ++e) {
    const unsigned char *d = image + DIRECTORY + e * 16;
    if (d[0] != 0x42) continue;
    size_t n = 0;
    for (unsigned s = d[3] | d[4] << 8; s != 0 && s <= 720;) {
      const unsigned char *sector = image + 16 + (s - 1) * SECTOR;
      memcpy(file + n, sector, sector[127]);
      n += sector[127];
      s = (sector[125] & 3) << 8 | sector[126];
    }
    char name[13];
    NameOf(d, name);
    if (put(dirFd, name, file, n) != 0) return 1;
    printf("extracted %s (%zu bytes)\n", name, n);
  }
  close(dirFd);
  return 0;
}

static int WriteImage(const char *path, int safe) {
  return (safe ? WriteReplacing(AT_FDCWD, path, image, sizeof image) : WriteInPlace(path, image, sizeof image)) == 0 ? 0 : 1;
}

/* The file's bytes into the sectors from the first free one on, in a new entry after the last. */
static int Add(char **argv, int safe) {
  static unsigned char file[IMAGE_SIZE];
  if (ReadWhole(argv[2], image, sizeof image) != IMAGE_SIZE) return 1;
  int n = ReadWhole(argv[3], file, sizeof file);
  if (n < 0) return 1;
  const unsigned char *vtoc = image + 16 + 359 * SECTOR;
  unsigned s = 4;
  while (s < 720 && !(vtoc[10 + s / 8] & (0x80 >> (s % 8)))) ++s;
  int e = 0;
  while (e < 64 && image[DIRECTORY + e * 16] != 0) ++e;
  if (e == 64) return 1;
  for (int at = 0; at < n && s < 720; at += 125, ++s) {
    unsigned char *sector = image + 16 + (s - 1) * SECTOR;
    int count = n - at < 125 ? n - at : 125;
    memcpy(sector, file + at, (size_t)count);
    sector[125] = (unsigned char)(e << 2);
    sector[126] = (unsigned char)(at + count < n ? s + 1 : 0);
    sector[127] = (unsigned char)count;
  }
  image[DIRECTORY + e * 16] = 0x42;
  return WriteImage(argv[2], safe);
}

static int Delete(char **argv, int safe) {
  if (ReadWhole(argv[2], image, sizeof image) != IMAGE_SIZE) return 1;
  for (int e = 0; e < 64; ++e) {
    unsigned char *d = image + DIRECTORY + e * 16;
    char name[13];
    NameOf(d, name);
    if (d[0] == 0x42 && strcmp(name, argv[3]) == 0) d[0] = 0x80;
  }
  return WriteImage(argv[2], safe);
}

int main(int argc, char **argv) {
  const char *command = argc > 1 ? argv[1] : "";
  if (argc >= 4 && strcmp(command, "create") == 0) return Create(argc, argv);
  if (argc == 3 && strcmp(command, "list") == 0) return List(argv);
  if (argc == 4 && strcmp(command, "extract") == 0) return Extract(argv, WriteReplacing);
  if (argc == 4 && strcmp(command, "extract-direct") == 0) return Extract(argv, WriteDirectly);
  if (argc == 4 && strcmp(command, "extract-safe") == 0) return Extract(argv, WriteSafely);
  if (argc == 4 && strncmp(command, "add", 3) == 0) return Add(argv, strcmp(command, "add-safe") == 0);
  if (argc == 4 && strncmp(command, "delete", 6) == 0) return Delete(argv, strcmp(command, "delete-safe") == 0);
  fprintf(stderr,
          "usage: image_tool_floor create IMAGE FILE... | list IMAGE | extract[-direct|-safe] IMAGE DIR |\n"
          "       add[-safe] IMAGE FILE | delete[-safe] IMAGE NAME\n");
  return 2;
}

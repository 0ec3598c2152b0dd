/* The floors of orbisdisk-image's commands: the least a process can do for the same result.
 *   image_tool_floor create IMAGE FILE...   read each file whole, write the image to a temporary
 *                                           file in one write, rename it over IMAGE
 *   image_tool_floor list IMAGE             one open, one read and one close of the image, then a
 *                                           line per directory entry in use
 *   image_tool_floor extract IMAGE DIR      one read of the image; each file's chain into a buffer,
 *                                           written to a temporary file in DIR and renamed
 * Single density only (the benchmark's image); no checks a real tool needs. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define IMAGE_SIZE 92176
#define SECTOR 128
#define DIRECTORY (16 + 360 * 128)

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

static int Extract(char **argv) {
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
    int k = 0;
    for (int i = 0; i < 8 && d[5 + i] != ' '; ++i) name[k++] = (char)d[5 + i];
    name[k++] = '.';
    for (int i = 0; i < 3 && d[13 + i] != ' '; ++i) name[k++] = (char)d[13 + i];
    name[k] = 0;
    if (WriteReplacing(dirFd, name, file, n) != 0) return 1;
    printf("extracted %s (%zu bytes)\n", name, n);
  }
  close(dirFd);
  return 0;
}

int main(int argc, char **argv) {
  if (argc >= 4 && strcmp(argv[1], "create") == 0) return Create(argc, argv);
  if (argc == 3 && strcmp(argv[1], "list") == 0) return List(argv);
  if (argc == 4 && strcmp(argv[1], "extract") == 0) return Extract(argv);
  fprintf(stderr, "usage: image_tool_floor create IMAGE FILE... | list IMAGE | extract IMAGE DIR\n");
  return 2;
}

/* The capture benchmark's sender: a native Linux program, run in the peer namespace, that sends
   the benchmark's frames 0 to FRAMES-1 over one interface as fast as it can (packet sockets,
   sendmmsg in batches, past the queueing discipline; THREADS threads, each with its own socket,
   taking turns batch by batch) and prints the rate it reached. capture_bench.sh runs it. */
#define _GNU_SOURCE
#include "BenchTraffic.h"

#include <errno.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

enum
{
    BATCH = 256,
    MAX_THREADS = 16
};

struct sender
{
    pthread_t thread;
    int socket;
    int number;
    int threads;
    unsigned long long frames;  /* of the whole run */
    unsigned long long bytes;   /* sent by this thread */
    unsigned long long retries; /* sendmmsg found the device busy */
    int failed;
};

static double now_seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int open_socket(const char* interface)
{
    struct sockaddr_ll link;
    const int bypass = 1;
    /* Protocol 0: the socket only sends, so it receives none of the traffic it makes. */
    const int fd = socket(AF_PACKET, SOCK_RAW, 0);
    if (fd < 0)
    {
        perror("socket(AF_PACKET)");
        return -1;
    }
    memset(&link, 0, sizeof link);
    link.sll_family = AF_PACKET;
    link.sll_ifindex = (int)if_nametoindex(interface);
    if (link.sll_ifindex == 0 || bind(fd, (struct sockaddr*)&link, sizeof link) != 0)
    {
        perror(interface);
        close(fd);
        return -1;
    }
    /* Straight to the device: the queueing discipline would only add a lock per frame. */
    setsockopt(fd, SOL_PACKET, PACKET_QDISC_BYPASS, &bypass, sizeof bypass);
    return fd;
}

/* Sends batches number, number + threads, ... of the run. */
static void* send_batches(void* argument)
{
    static __thread uint8_t frames[BATCH][TG_BENCH_MAX_FRAME];
    struct sender* sender = argument;
    struct mmsghdr messages[BATCH];
    struct iovec vectors[BATCH];
    struct tg_bench_frame frame;
    unsigned long long first;
    int i;

    memset(messages, 0, sizeof messages);
    for (i = 0; i < BATCH; ++i)
    {
        vectors[i].iov_base = frames[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (first = (unsigned long long)sender->number * BATCH; first < sender->frames;
         first += (unsigned long long)sender->threads * BATCH)
    {
        const int batch = sender->frames - first < BATCH ? (int)(sender->frames - first) : BATCH;
        int done = 0;
        for (i = 0; i < batch; ++i)
        {
            vectors[i].iov_len = tg_bench_build(first + (unsigned)i, frames[i], &frame);
            sender->bytes += vectors[i].iov_len;
        }
        while (done < batch)
        {
            const int sent = sendmmsg(sender->socket, messages + done, (unsigned)(batch - done), 0);
            if (sent < 0)
            {
                if (errno != ENOBUFS && errno != EAGAIN && errno != EINTR)
                {
                    perror("sendmmsg");
                    sender->failed = 1;
                    return NULL;
                }
                ++sender->retries; /* the device is busy: the same frames again */
                continue;
            }
            done += sent;
        }
    }
    return NULL;
}

int main(int argc, char** argv)
{
    struct sender senders[MAX_THREADS];
    unsigned long long frames, bytes = 0, retries = 0;
    double start, seconds;
    int threads, i, failed = 0;

    if (argc < 3 || argc > 4)
    {
        fprintf(stderr, "usage: %s INTERFACE FRAMES [THREADS]\n", argv[0]);
        return 2;
    }
    frames = strtoull(argv[2], NULL, 10);
    threads = argc > 3 ? atoi(argv[3]) : 1;
    if (threads < 1 || threads > MAX_THREADS)
    {
        fprintf(stderr, "THREADS is 1 to %d\n", MAX_THREADS);
        return 2;
    }

    memset(senders, 0, sizeof senders);
    for (i = 0; i < threads; ++i)
    {
        senders[i].socket = open_socket(argv[1]);
        if (senders[i].socket < 0)
            return 1;
        senders[i].number = i;
        senders[i].threads = threads;
        senders[i].frames = frames;
    }
    start = now_seconds();
    for (i = 0; i < threads; ++i)
        pthread_create(&senders[i].thread, NULL, send_batches, &senders[i]);
    for (i = 0; i < threads; ++i)
    {
        pthread_join(senders[i].thread, NULL);
        bytes += senders[i].bytes;
        retries += senders[i].retries;
        failed |= senders[i].failed;
        close(senders[i].socket);
    }
    seconds = now_seconds() - start;

    printf("sender: %llu frames, %llu bytes in %.3f s: %.0f frames/s, %.1f Mbit/s "
           "(%d threads, %llu busy retries)\n",
           frames, bytes, seconds, (double)frames / seconds, (double)bytes * 8 / seconds / 1e6,
           threads, retries);
    return failed;
}

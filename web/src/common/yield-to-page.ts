// Gives the page's thread back for a moment in the middle of long work, so that a keystroke
// or a frame waiting behind it goes first: scheduler.yield where the browser has it, which
// resumes ahead of other tasks, else a message to the page's own port, which, unlike a
// timeout, is not held back to 4 ms once timeouts nest.

let channel: MessageChannel | null = null;
const resumes: (() => void)[] = [];

export function yieldToPage(): Promise<void> {
  const scheduler = (globalThis as { scheduler?: { yield?: () => Promise<void> } }).scheduler;
  if (scheduler?.yield) return scheduler.yield();
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => resumes.shift()?.();
  }
  const port = channel.port2;
  return new Promise((resolve) => {
    resumes.push(resolve);
    port.postMessage(null);
  });
}

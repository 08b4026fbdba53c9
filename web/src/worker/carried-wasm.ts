// The engine's WebAssembly as the page carries it: gzipped, then base64, as text in an element
// of its own (see build.mjs). Unpacked and compiled in the engine's worker, off the page's
// thread, in one stream: compiling starts with the first bytes unpacked.

/** Compiles the WebAssembly that `base64` carries. */
export async function compileCarriedWasm(base64: string): Promise<WebAssembly.Module> {
  // A stream of the bytes made here, not a Blob's, which the browser may keep in another process.
  const gzipped = bytesOfBase64(base64);
  const packed = new ReadableStream<Uint8Array<ArrayBuffer>>({
    start(controller) {
      controller.enqueue(gzipped);
      controller.close();
    },
  });
  const unpacked = packed.pipeThrough(new DecompressionStream("gzip"));
  if (typeof WebAssembly.compileStreaming === "function") {
    return WebAssembly.compileStreaming(
      new Response(unpacked, { headers: { "Content-Type": "application/wasm" } }),
    );
  }
  return WebAssembly.compile(await new Response(unpacked).arrayBuffer());
}

/**
 * The bytes that `base64` holds: through Uint8Array.fromBase64 where the browser has it, else
 * through atob.
 */
export function bytesOfBase64(base64: string): Uint8Array<ArrayBuffer> {
  const native = (Uint8Array as { fromBase64?: (text: string) => Uint8Array<ArrayBuffer> })
    .fromBase64;
  if (native) return native(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

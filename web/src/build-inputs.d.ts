// What the build puts into the page as text: the example's files, and the engine's worker
// bundled on its own so that the page can start it from a Blob URL.
declare module "*.txt" {
  const text: string;
  export default text;
}

declare module "bundled:engine-worker" {
  const source: string;
  export default source;
}

// An array whose items are made only when read, for what the worker sends packed: a text of
// twenty thousand lines, ten times over, would otherwise be hundreds of thousands of objects
// made on the page's thread at once, most of them never drawn.

const indexOf = (property: string | symbol) => (typeof property === "string" && /^\d+$/.test(property) ? Number(property) : null);

export function lazyArray<T>(count: number, item: (index: number) => T): T[] {
  return new Proxy([] as T[], {
    get(target, property, receiver) {
      if (property === "length") return count;
      const index = indexOf(property);
      if (index !== null) return index < count ? item(index) : undefined;
      return Reflect.get(target, property, receiver);
    },
    // map, filter and the like visit only the indices an array has.
    has(target, property) {
      const index = indexOf(property);
      return index !== null ? index < count : Reflect.has(target, property);
    },
  });
}
